#include "control/run_loop.h"

#include "automaton/filter.h"
#include "automaton/random.h"
#include "automaton/seeding.h"
#include "automaton/sweep.h"
#include "display/graphics_layer.h"
#include "platform/pc/bit_cast.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/run_record.h"
#include "system/globals.h"

#include <cmath>
#include <cstdint>

namespace ca32k {

namespace {
constexpr float kLargestFactor = bit_cast<float>(std::uint32_t{0x3F666666}); // 0.9F
}

void settle_windowscale() {
    if (windowscale >= 1.0F) {
        windowscale = kLargestFactor;
    } else if (!(windowscale >= 0.0F)) { // negative, or not a number
        windowscale = 0.0F;
    }
}

Window compute_window() {
    Window window;
    window.xc = maxx / 2 + 1;
    window.yc = maxy / 2 + 1;
    // The product is formed in double precision: rounding it to single would move the edge.
    window.xs = static_cast<std::int16_t>(std::trunc(window.xc * static_cast<double>(windowscale)));
    window.ys = static_cast<std::int16_t>(std::trunc(window.yc * static_cast<double>(windowscale)));
    return window;
}

void begin_run(int rseed) {
    srand(rseed);
    settle_windowscale();
    record_run_start({vmode, rseed, grayscale != 0, windowscale});
}

bool after_turn(int key) {
    if (key == kEscKeyCode) {
        return false;
    }
    if (key == 'g' || key == 'G') {
        grayscale = grayscale == 0 ? 1 : 0;
    }
    return true;
}

int run_loop(int rseed) {
    FILTER filter{};
    begin_run(rseed);
    // maxx, maxy and windowscale stay as they are from here on: every turn has this window.
    const Window window = compute_window();
    seed_screen(window);
    if (first_pattern_painted()) { // false when a tool stops the run at generation 0
        while (after_turn(do_ca(window, &filter))) {
            seed_screen(window);
        }
    }
    restorecrtmode();
    return 0;
}

} // namespace ca32k
