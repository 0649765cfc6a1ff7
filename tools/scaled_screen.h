// A screen enlarged by a whole factor, each pixel becoming a square of pixels (nearest
// neighbour): as 15-bit colour values for PNG files, or as 8-bit RGB bytes for the video encoder.
#pragma once

#include "platform/frame_view.h"
#include "platform/screen_copy.h"

#include <vector>

namespace ca32k {

ScreenCopy enlarge_screen(const FrameView& screen, int scale);

// Red, green, blue bytes per pixel, row by row; each 5-bit channel widened as in PNG files.
void screen_to_rgb(const FrameView& screen, int scale, std::vector<unsigned char>& rgb);

} // namespace ca32k
