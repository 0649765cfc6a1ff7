// The 32k-colour SVGA driver as an image built into the program: registering it means no
// driver file is ever read.
#pragma once

namespace ca32k {

extern const unsigned char Svga32k_fdriver[];

// The driver name an image carries, or null when the bytes are not a driver image.
const char* driver_image_name(const void* image);

} // namespace ca32k
