#include "control/run_loop.h"

#include "automaton/filter.h"
#include "automaton/random.h"
#include "automaton/seeding.h"
#include "automaton/sweep.h"
#include "display/graphics_layer.h"
#include "platform/bit_cast.h"
#include "platform/process.h"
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

void compute_window(int* xs, int* ys, int* xc, int* yc) {
    *xc = maxx / 2 + 1;
    *yc = maxy / 2 + 1;
    // The product is formed in double precision: rounding it to single would move the edge.
    *xs = static_cast<std::int16_t>(std::trunc(*xc * static_cast<double>(windowscale)));
    *ys = static_cast<std::int16_t>(std::trunc(*yc * static_cast<double>(windowscale)));
}

void begin_run(int rseed) {
    srand(rseed);
    settle_windowscale();
}

void run_loop(int rseed) {
    FILTER filter{};
    int xs = 0;
    int ys = 0;
    int xc = 0;
    int yc = 0;
    begin_run(rseed);
    for (;;) {
        compute_window(&xs, &ys, &xc, &yc);
        seed_screen(xs, ys, xc, yc);
        const int key = do_ca(xs, ys, xc, yc, &filter);
        if (key == kEscKeyCode) {
            break;
        }
        if (key == 'g' || key == 'G') {
            grayscale = grayscale == 0 ? 1 : 0;
        }
    }
    restorecrtmode();
    exit_process(0);
}

} // namespace ca32k
