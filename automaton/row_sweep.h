// What row_engine.cpp shares with the row engine's files for each instruction set.
#pragma once

#include <cstdint>

namespace ca32k::row_engine {

// A window the row engine covers (row_engine.cpp checks that it is one): columns xs to xc and
// rows ys to yc, where xc and yc lie one past the centre lines that plot4 mirrors about
// (mirror_x = maxx, mirror_y = maxy, both odd), and the window is at least kMinimumCells + 1
// columns wide.
struct RowWindow {
    int xs;
    int ys;
    int xc;
    int yc;
    int mirror_x;
    int mirror_y;
};

// Cells xs to xc - 1 of a row are computed together: at least kMinimumCells (a vector's worth)
// and at most kMaximumCells (401 at 800x600); with the columns on either side they fit in eight
// words of bits a channel.
constexpr int kMinimumCells = 16;
constexpr int kMaximumCells = 416;

// The cells a row leaves to the per-cell sweep's own code (fill_filter, apply_rules, plot4, as
// the reference sweep makes them), defined in row_engine.cpp outside any instruction-set region.
// The new colour of (x, y) from the screen as it stands, written nowhere:
std::uint16_t reference_value(int x, int y);

// One generation of the window, `grey` as grayscale is set; false, with nothing done, for a grey
// sweep of a screen that is not grey wherever the sweep reads. Each is defined only where its
// instruction set is built, and called only where the CPU has it.
bool sweep_avx2(const RowWindow& window, bool grey);
bool sweep_wasm_simd(const RowWindow& window, bool grey);

} // namespace ca32k::row_engine
