/*
 * Hashes the raw bytes of a screen with OpenSSL and spells the digest as hex text. A failing
 * OpenSSL step throws, so a caller gets a whole checksum or none.
 */
#include "tools/screen_checksum.h"

#include "platform/kit/screen_files.h"

#include <memory>
#include <openssl/evp.h>
#include <stdexcept>
#include <vector>

namespace ca32k {

namespace {
// Lets unique_ptr release the context on the throwing path as well as on return.
struct DigestFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
} // namespace

std::string screen_sha256(const FrameView& screen) {
    const std::vector<unsigned char> bytes = raw_screen_bytes(screen);
    const std::unique_ptr<EVP_MD_CTX, DigestFree> context(EVP_MD_CTX_new());
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digest_size = 0;
    if (context == nullptr || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1 ||
        EVP_DigestUpdate(context.get(), bytes.data(), bytes.size()) != 1 ||
        EVP_DigestFinal_ex(context.get(), digest, &digest_size) != 1) {
        throw std::runtime_error("SHA-256 failed");
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text;
    // The high half of each byte comes first, so 0xA7 gives "a7", and SHA-256's 32 bytes give 64
    // digits.
    for (unsigned int i = 0; i < digest_size; ++i) {
        text += kHex[digest[i] >> 4];
        text += kHex[digest[i] & 15];
    }
    return text;
}

} // namespace ca32k
