// The row engine against the per-cell sweep, one sweep at a time, from whatever the screen
// holds: for the differential test and the row engine's fuzz target.
#pragma once

#include "automaton/filter.h"
#include "automaton/row_engine.h"
#include "automaton/sweep.h"
#include "control/run_loop.h"
#include "display/graphics_layer.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/sweep_setting.h"
#include "system/globals.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <random>
#include <vector>

namespace ca32k::testing {

// The window the run loop computes for `factor` on the current screen.
inline Window run_loop_window(float factor) {
    windowscale = factor;
    settle_windowscale();
    return compute_window();
}

// The whole framebuffer, border and unused memory included.
inline std::vector<std::uint16_t> framebuffer_copy() {
    return {std::begin(kernel::framebuffer), std::end(kernel::framebuffer)};
}
inline void framebuffer_restore(const std::vector<std::uint16_t>& copy) {
    std::copy(copy.begin(), copy.end(), std::begin(kernel::framebuffer));
}

// Whether every pixel a sweep of the window reads is grey, its red, green and blue alike (bit 15
// aside): the window with the column and row on each side. In grey the row engine takes only
// such a screen, which is every screen of a run.
inline bool reads_only_grey(const Window& w) {
    for (int y = w.ys - 1; y <= w.yc + 1; ++y) {
        for (int x = w.xs - 1; x <= w.xc + 1; ++x) {
            const unsigned p = *kernel::pixel_address(x, y);
            if ((p >> 10 & 31) != (p >> 5 & 31) || (p >> 5 & 31) != (p & 31)) {
                return false;
            }
        }
    }
    return true;
}

struct SweepComparison {
    bool engine_applied = false;
    bool equal = true;               // the framebuffers after the two sweeps
    std::ptrdiff_t first_difference; // its index in the framebuffer, or -1
};

// One sweep of the window by the row engine and one by the per-cell sweep (do_ca with the
// reference forced and a key waiting), both from the screen as it is; leaves the per-cell
// sweep's screen. When the engine does not apply, there is nothing to compare.
inline SweepComparison compare_one_sweep(const Window& w) {
    const std::vector<std::uint16_t> before = framebuffer_copy();
    force_reference_sweep(false);
    SweepComparison result;
    result.engine_applied = row_engine_sweep(w);
    const std::vector<std::uint16_t> by_engine = framebuffer_copy();
    framebuffer_restore(before);
    force_reference_sweep(true);
    keyboard_push(0x2D78); // a waiting key lets exactly one sweep run
    FILTER filter{};
    do_ca(w, &filter);
    force_reference_sweep(false);
    const auto mismatch =
        std::mismatch(by_engine.begin(), by_engine.end(), std::begin(kernel::framebuffer));
    result.first_difference = -1;
    if (result.engine_applied && mismatch.first != by_engine.end()) {
        result.equal = false;
        result.first_difference = mismatch.first - by_engine.begin();
    }
    return result;
}

} // namespace ca32k::testing
