#include "automaton/sweep.h"

#include "automaton/neighbourhood.h"
#include "automaton/row_engine.h"
#include "automaton/rule.h"
#include "display/graphics_layer.h"
#include "display/mirrored_plot.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/sweep_count.h"
#include "system/globals.h"

#include <cstdint>
#include <type_traits>

namespace ca32k {

namespace {

// Hands the compiler a fact it cannot see for itself.
[[gnu::always_inline]] inline void assume(bool fact) {
    if (!fact) {
        __builtin_unreachable();
    }
}

// One generation: for each cell, row by row and each row from the left, fill_filter, apply_rules
// and plot4, reaching the screen through `Access`. Flattened, so that the compiler sees the
// whole of a cell's work in one loop and keeps what it reads of the globals in registers; its
// start on a cache line, so that its speed does not move with the code laid out before it (a
// few percent either way).
//
// The fast sweep (NearScreenAccess) runs only where within_reach and unlimited_colours hold:
// no coordinate wraps, the kernel's range tests are left out, and the compiler is told that the
// colour limit cannot apply (no colour the rule builds is above 0x7FFF).
template <typename Access>
[[gnu::flatten, gnu::noinline, gnu::aligned(64)]] void sweep(int xs, int ys, std::int16_t xlen,
                                                             std::int16_t ylen, FILTER* filter) {
    using Coordinate = typename Access::Coordinate;
    constexpr bool fast = std::is_same_v<Access, NearScreenAccess>;
    for (int y = 0; y <= ylen; ++y) {
        for (int x = 0; x <= xlen; ++x) {
            const auto xp = static_cast<Coordinate>(xs + x);
            const auto yp = static_cast<Coordinate>(ys + y);
            if constexpr (fast) {
                assume(maxcolors >= kHighestColour);
            }
            fill_filter_through<Access>(xp, yp, filter);
            apply_rules(filter);
            plot4_through<Access>(xp, yp, filter->pixel[kCentreCell].color);
        }
    }
}

// Whether a sweep of the window may leave out the kernel's range tests: every cell and its
// three mirror images on the screen, so every read lies at most one step off it, in the
// border. Any window the run loop computes, for every factor from 0 up, passes.
bool within_reach(const Window& w) {
    const int width = getmaxx() + 1;
    const int height = getmaxy() + 1;
    // xs <= xc and ys <= yc: the cells run from xs to xc without the 16-bit wrap of xc - xs.
    return w.xs >= 0 && w.xs <= w.xc && w.xc < width && maxx - w.xc >= 0 && maxx - w.xs < width &&
           w.ys >= 0 && w.ys <= w.yc && w.yc < height && maxy - w.yc >= 0 && maxy - w.ys < height;
}

// Whether no colour the rule builds (at most 0x7FFF) can be above the limit, as in every mode.
bool unlimited_colours() {
    return maxcolors >= kHighestColour;
}

} // namespace

int getkey() {
    if (bioskey(1) == 0) {
        return 0;
    }
    const int key = bioskey(0);
    const int lo = key & 0xFF;
    const int hi = (key & 0xFF00) >> 8;
    return lo != 0 ? lo : hi + kKeyCodeForScanCode;
}

int do_ca(int xs, int ys, int xc, int yc, FILTER* filter) {
    const Window window{xs, ys, xc, yc};
    for (;;) {
        if (row_engine_sweep(window)) {
            // the same generation, a row at a time
        } else if (within_reach(window) && unlimited_colours()) {
            sweep<NearScreenAccess>(xs, ys, window.xlen(), window.ylen(), filter);
        } else {
            sweep<CheckedAccess>(xs, ys, window.xlen(), window.ylen(), filter);
        }
        count_sweep();
        const int key = getkey();
        if (key != 0) {
            return key;
        }
    }
}

} // namespace ca32k
