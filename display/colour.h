// The colour codec: a colour value packs red in bits 14-10, green in 9-5 and blue in 4-0;
// bit 15 is never part of the colour.
#pragma once

#include "display/graphics_layer.h"

#include <cstdint>

namespace ca32k {

typedef struct rgb_struct {
    std::int16_t r;
    std::int16_t g;
    std::int16_t b;
} RGB;

// Builds a colour value from three channel numbers, each taken modulo 32.
constexpr int make_colour(int r, int g, int b) {
    return (r & 31) * 1024 + (g & 31) * 32 + (b & 31);
}

// The channels of a colour value. The shift is arithmetic on the signed 16-bit value; the mask
// removes the copies of bit 15 it brings in.
constexpr int red_of(int colour) {
    return (static_cast<std::int16_t>(colour) >> 10) & 31;
}
constexpr int green_of(int colour) {
    return (static_cast<std::int16_t>(colour) >> 5) & 31;
}
constexpr int blue_of(int colour) {
    return static_cast<std::int16_t>(colour) & 31;
}

RGB color2RGB(int color);

// Sets the pixel colour of the graphics layer (register 1026) and returns `color`. Inline: the
// sweep calls it for every cell of every generation.
inline int realcolor(int color) {
    setrgbpalette(kPixelColourRegister, red_of(color), green_of(color), blue_of(color));
    return color;
}

// The drawing (1024) and fill (1025) colours; each returns `color`.
int realdrawcolor(int color);
int realfillcolor(int color);

} // namespace ca32k
