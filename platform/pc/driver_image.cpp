#include "platform/pc/driver_image.h"

#include <cstring>

namespace ca32k {

namespace {
constexpr char kMagic[] = "ca32k driver image";
}

// The magic text, then the driver's name, each ending in a NUL.
const unsigned char Svga32k_fdriver[] = "ca32k driver image\0Svga32k";

const char* driver_image_name(const void* image) {
    if (image == nullptr) {
        return nullptr;
    }
    const char* bytes = static_cast<const char*>(image);
    if (std::strncmp(bytes, kMagic, sizeof kMagic) != 0) { // stops at the first difference
        return nullptr;
    }
    return bytes + sizeof kMagic;
}

} // namespace ca32k
