// The 3x3 neighbourhood record. With the centre at (x, y), cell k lies at column x - 1 + k % 3
// and row y + 1 - k / 3: the row below first, the row above last, each from the left.
#pragma once

#include <cstdint>

namespace ca32k {

typedef struct pixel_struct {
    std::int16_t x;      // declared, never filled or read
    std::int16_t y;      // declared, never filled or read
    std::uint16_t color; // the colour read from the screen; for the centre, its new colour
    signed char islit;   // declared, never filled or read
} PIXEL;

typedef struct filter_struct {
    PIXEL pixel[9];
} FILTER;

constexpr int kCentreCell = 4;

// Fills all nine colours of `filter` from the screen around (x, y).
void fill_filter(int x, int y, FILTER* filter);

} // namespace ca32k
