// How plot4 writes, with the pixel write as a parameter: plot4 writes through the kernel's
// range-tested putpixel, the sweep, where every point is shown to be on the screen, through
// putpixel_on_screen. Both make the same calls in the same order.
#pragma once

#include "control/globals.h"
#include "display/color.h"

#include <cstdint>

namespace ca32k {

using PixelWrite = void (*)(int x, int y, int c);

template <PixelWrite write_pixel> inline void plot4_through(int x, int y, int color) {
    const auto x1 = static_cast<std::int16_t>(maxx - x);
    const auto y1 = static_cast<std::int16_t>(maxy - y);
    const int c = realcolor(color);
    write_pixel(x, y, c);
    write_pixel(x1, y, c);
    write_pixel(x, y1, c);
    write_pixel(x1, y1, c);
}

} // namespace ca32k
