// A screen enlarged by a whole factor, each pixel becoming a square of pixels (nearest
// neighbour): as 15-bit colour values for PNG files, or as 8-bit RGB bytes for the video encoder.
#pragma once

#include <cstdint>
#include <vector>

namespace ca32k {

struct ScreenPixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint16_t> pixels; // row by row from the top
};

ScreenPixels enlarge_screen(const ScreenPixels& screen, int scale);

// Red, green, blue bytes per pixel, row by row; each 5-bit channel widened as in PNG files.
void screen_to_rgb(const ScreenPixels& screen, int scale, std::vector<unsigned char>& rgb);

} // namespace ca32k
