#include "platform/terminal/kitty_encoder.h"

#include <zlib.h>

#include <algorithm>
#include <string>

namespace ca32k {

namespace {

// The protocol's largest chunk of base64 per command.
constexpr std::size_t kChunk = 4096;
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// Compressing faster matters more here than compressing smaller: it happens on the sweeps'
// thread at every frame that changed.
constexpr int kCompressionLevel = 1;

} // namespace

void append_base64(const std::uint8_t* bytes, std::size_t size, std::string& out) {
    std::size_t i = 0;
    for (; i + 3 <= size; i += 3) {
        const std::uint32_t v = bytes[i] << 16 | bytes[i + 1] << 8 | bytes[i + 2];
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    // One or two bytes are left: the missing ones count as zero and '=' fills the group to four.
    // The single byte 4D gives "TQ==".
    if (i < size) {
        const bool two = i + 1 < size;
        const std::uint32_t v = bytes[i] << 16 | (two ? bytes[i + 1] << 8 : 0);
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += two ? kAlphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
}

void encode_kitty_image(const std::vector<std::uint8_t>& rgb, int width, int height, int x_offset,
                        int y_offset, std::string& out) {
    // Room for the worst case. compress2 overwrites packed_size with the real length, so
    // packed.size() is not the length of the data.
    uLongf packed_size = compressBound(static_cast<uLong>(rgb.size()));
    std::vector<std::uint8_t> packed(packed_size);
    const bool compressed = compress2(packed.data(), &packed_size, rgb.data(),
                                      static_cast<uLong>(rgb.size()), kCompressionLevel) == Z_OK;
    const std::uint8_t* data = compressed ? packed.data() : rgb.data();
    const std::size_t size = compressed ? packed_size : rgb.size();
    std::string payload;
    payload.reserve((size + 2) / 3 * 4);
    append_base64(data, size, payload);

    // i=1,p=1: the one image and its one placement, each replacing the one before; q=2: no
    // answers; C=1: the cursor stays.
    out += "\x1b_Ga=T,f=24,i=1,p=1,q=2,C=1,s=" + std::to_string(width) +
           ",v=" + std::to_string(height);
    if (compressed) {
        out += ",o=z";
    }
    if (x_offset > 0) {
        out += ",X=" + std::to_string(x_offset);
    }
    if (y_offset > 0) {
        out += ",Y=" + std::to_string(y_offset);
    }
    // The end test sits inside the loop, so an empty payload still closes the command opened
    // above. 10000 characters go as 4096, 4096 and 1808, flagged m=1, m=1, m=0.
    for (std::size_t at = 0;;) {
        const std::size_t length = std::min(kChunk, payload.size() - at);
        const bool last = at + length == payload.size();
        if (at > 0) {
            out += "\x1b_G";
        } else {
            out += ',';
        }
        out += last ? "m=0;" : "m=1;";
        out.append(payload, at, length);
        out += "\x1b\\";
        at += length;
        if (last) {
            break;
        }
    }
}

namespace {

void append_placement(int width, int height, int x_offset, int y_offset, std::string& out) {
    out += ",s=" + std::to_string(width) + ",v=" + std::to_string(height);
    if (x_offset > 0) {
        out += ",X=" + std::to_string(x_offset);
    }
    if (y_offset > 0) {
        out += ",Y=" + std::to_string(y_offset);
    }
}

} // namespace

void encode_kitty_file_image(const std::string& path, int width, int height, int x_offset,
                             int y_offset, std::string& out) {
    // t=f: a file the terminal reads and leaves; f=32: four bytes a pixel.
    out += "\x1b_Ga=T,t=f,f=32,i=1,p=1,C=1";
    append_placement(width, height, x_offset, y_offset, out);
    out += ';';
    append_base64(reinterpret_cast<const std::uint8_t*>(path.data()), path.size(), out);
    out += "\x1b\\";
}

std::string kitty_file_query(const std::string& path) {
    // i=31, as the query of graphics mode's start: any answer names the image it is about.
    std::string out = "\x1b_Gi=31,s=1,v=1,a=q,t=f,f=32;";
    append_base64(reinterpret_cast<const std::uint8_t*>(path.data()), path.size(), out);
    out += "\x1b\\";
    return out;
}

// The id must stay the one encode_kitty_image sends.
std::string_view kitty_delete_image() {
    return "\x1b_Ga=d,d=I,i=1,q=2\x1b\\";
}

} // namespace ca32k
