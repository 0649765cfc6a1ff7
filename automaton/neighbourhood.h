// How fill_filter reads, through either way of reaching the screen: fill_filter itself through
// the kernel's range-tested getpixel32k, the sweep, where every read is shown to lie within one
// step of the screen, without the test. Both read the nine cells in the same order.
#pragma once

#include "automaton/filter.h"
#include "display/screen_access.h"

namespace ca32k {

template <typename Access> inline void fill_filter_through(int x, int y, FILTER* filter) {
    using Coordinate = typename Access::Coordinate;
    const auto left = static_cast<Coordinate>(x - 1);
    const auto right = static_cast<Coordinate>(x + 1);
    const auto below = static_cast<Coordinate>(y + 1);
    const auto above = static_cast<Coordinate>(y - 1);
    filter->pixel[0].color = Access::read(left, below);
    filter->pixel[1].color = Access::read(x, below);
    filter->pixel[2].color = Access::read(right, below);
    filter->pixel[3].color = Access::read(left, y);
    filter->pixel[4].color = Access::read(x, y);
    filter->pixel[5].color = Access::read(right, y);
    filter->pixel[6].color = Access::read(left, above);
    filter->pixel[7].color = Access::read(x, above);
    filter->pixel[8].color = Access::read(right, above);
}

} // namespace ca32k
