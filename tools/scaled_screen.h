// A screen enlarged by a whole factor, each pixel becoming a square of pixels (nearest
// neighbour): as 15-bit colour values, as the bytes of a PNG file, or as 8-bit RGB bytes for the
// video encoder.
#pragma once

#include "platform/kit/screen_copy.h"
#include "platform/pc/frame_view.h"

#include <string>
#include <vector>

namespace ca32k {

ScreenCopy enlarge_screen(const FrameView& screen, int scale);

// The enlarged screen as an RGB PNG (platform/kit/screen_files.h); false with the reason when
// encoding fails.
bool encode_png_at_scale(const FrameView& screen, int scale, std::vector<unsigned char>& bytes,
                         std::string& error);

// Red, green, blue bytes per pixel, row by row; each 5-bit channel widened as in PNG files.
void screen_to_rgb(const FrameView& screen, int scale, std::vector<unsigned char>& rgb);

} // namespace ca32k
