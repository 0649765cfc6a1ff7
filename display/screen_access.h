// The two ways the system reaches the screen pixel by pixel. Both make the same kernel calls in
// the same order; they differ in what the caller has shown beforehand.
#pragma once

#include "display/graphics_layer.h"

#include <cstdint>

namespace ca32k {

// Any point: coordinates wrap as 16-bit values, and the kernel tests each against the screen.
struct CheckedAccess {
    using Coordinate = std::int16_t;
    static std::uint16_t read(int x, int y) { return getpixel32k(x, y); }
    static void write(int x, int y, int c) { putpixel(x, y, c); }
};

// Points shown to lie on the screen (writes) or at most one step off it (reads): no coordinate
// can wrap, and the kernel leaves out its range test.
struct NearScreenAccess {
    using Coordinate = int;
    static std::uint16_t read(int x, int y) { return getpixel32k_near_screen(x, y); }
    static void write(int x, int y, int c) { putpixel_on_screen(x, y, c); }
};

} // namespace ca32k
