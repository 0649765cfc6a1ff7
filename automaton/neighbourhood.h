// How fill_filter reads, with the pixel read as a parameter: fill_filter reads through the
// kernel's range-tested getpixel32k, the sweep, where every read is shown to lie within one step
// of the screen, through getpixel32k_near_screen. Both read the nine cells in the same order.
#pragma once

#include "automaton/filter.h"

#include <cstdint>

namespace ca32k {

using PixelRead = std::uint16_t (*)(int x, int y);

template <PixelRead read_pixel> inline void fill_filter_through(int x, int y, FILTER* filter) {
    const auto left = static_cast<std::int16_t>(x - 1);
    const auto right = static_cast<std::int16_t>(x + 1);
    const auto below = static_cast<std::int16_t>(y + 1);
    const auto above = static_cast<std::int16_t>(y - 1);
    filter->pixel[0].color = read_pixel(left, below);
    filter->pixel[1].color = read_pixel(x, below);
    filter->pixel[2].color = read_pixel(right, below);
    filter->pixel[3].color = read_pixel(left, y);
    filter->pixel[4].color = read_pixel(x, y);
    filter->pixel[5].color = read_pixel(right, y);
    filter->pixel[6].color = read_pixel(left, above);
    filter->pixel[7].color = read_pixel(x, above);
    filter->pixel[8].color = read_pixel(right, above);
}

} // namespace ca32k
