// The window a turn paints and sweeps: columns xs to xc and rows ys to yc, inclusive; plot4
// adds its mirror images. The run loop computes it once (compute_window).
#pragma once

#include <cstdint>

namespace ca32k {

struct Window {
    int xs = 0; // first column
    int ys = 0; // first row
    int xc = 0; // last column, one past the screen's centre for the run loop's windows
    int yc = 0; // last row

    // The steps from the first column and row to the last, in 16 bits as seeding and the sweep
    // take them: negative for a window that ends before it begins.
    constexpr std::int16_t xlen() const { return static_cast<std::int16_t>(xc - xs); }
    constexpr std::int16_t ylen() const { return static_cast<std::int16_t>(yc - ys); }

    // The cells one sweep computes (and one seeding paints), 0 when the window is empty.
    constexpr std::int64_t cells() const {
        return xlen() < 0 || ylen() < 0 ? 0 : std::int64_t{xlen() + 1} * (ylen() + 1);
    }

    bool operator==(const Window&) const = default;
};

} // namespace ca32k
