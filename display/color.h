// The colour codec: a colour value packs red in bits 14-10, green in 9-5 and blue in 4-0;
// bit 15 is never part of the colour.
#pragma once

#include <cstdint>

namespace ca32k {

typedef struct rgb_struct {
    std::int16_t r;
    std::int16_t g;
    std::int16_t b;
} RGB;

// Builds a colour value from three channel numbers, each taken modulo 32.
constexpr int make_color(int r, int g, int b) {
    return (r & 31) * 1024 + (g & 31) * 32 + (b & 31);
}

RGB color2RGB(int color);

// Set the pixel, drawing and fill colour of the graphics layer; each returns `color`.
int realcolor(int color);
int realdrawcolor(int color);
int realfillcolor(int color);

} // namespace ca32k
