// How plot4 writes, through either way of reaching the screen: plot4 itself through the
// kernel's range-tested putpixel, the sweep, where every point is shown to be on the screen,
// without the test.
#pragma once

#include "display/colour.h"
#include "display/screen_access.h"
#include "system/globals.h"

namespace ca32k {

template <typename Access> inline void plot4_through(int x, int y, int color) {
    using Coordinate = typename Access::Coordinate;
    const auto x1 = static_cast<Coordinate>(maxx - x);
    const auto y1 = static_cast<Coordinate>(maxy - y);
    const int c = realcolor(color);
    Access::write(x, y, c);
    Access::write(x1, y, c);
    Access::write(x, y1, c);
    Access::write(x1, y1, c);
}

} // namespace ca32k
