#include "automaton/sweep.h"

#include "automaton/neighbourhood.h"
#include "automaton/rule.h"
#include "control/globals.h"
#include "display/graphics_layer.h"
#include "display/mirrored_plot.h"
#include "platform/keyboard.h"

#include <cstdint>

namespace ca32k {

namespace {

// One generation: for each cell, row by row and each row from the left, fill_filter, apply_rules
// and plot4, through the pixel read and write given. Flattened, so that the compiler sees the
// whole of a cell's work in the loop and keeps the globals it reads in registers; `filter` is
// restrict because the framebuffer never holds it, so the colours just stored in it need not be
// read back.
template <PixelRead read_pixel, PixelWrite write_pixel, bool within_reach>
[[gnu::flatten]] void sweep(int xs, int ys, std::int16_t xlen, std::int16_t ylen, FILTER* filter) {
    for (int y = 0; y <= ylen; ++y) {
        for (int x = 0; x <= xlen; ++x) {
            const auto xp = static_cast<std::int16_t>(xs + x);
            const auto yp = static_cast<std::int16_t>(ys + y);
            if constexpr (within_reach) {
                if (xp < 0 || xp >= kLargestWidth || yp < 0 || yp >= kLargestHeight) {
                    __builtin_unreachable();
                }
            }
            fill_filter_through<read_pixel>(xp, yp, filter);
            apply_rules(filter);
            plot4_through<write_pixel>(xp, yp, filter->pixel[kCentreCell].color);
        }
    }
}

// Whether a sweep of the window may leave out the kernel's range tests: every cell and its
// three mirror images on the screen, so every read lies at most one step off it, in the
// border. Any window the run loop computes, for every factor from 0 up, passes.
bool within_reach(int xs, int ys, int xc, int yc) {
    const int width = getmaxx() + 1;
    const int height = getmaxy() + 1;
    return xs >= 0 && xc < width && maxx - xc >= 0 && maxx - xs < width && ys >= 0 && yc < height &&
           maxy - yc >= 0 && maxy - ys < height;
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
    const auto xlen = static_cast<std::int16_t>(xc - xs);
    const auto ylen = static_cast<std::int16_t>(yc - ys);
    const bool fast = within_reach(xs, ys, xc, yc);
    for (;;) {
        if (fast) {
            sweep<getpixel32k_near_screen, putpixel_on_screen, true>(xs, ys, xlen, ylen, filter);
        } else {
            sweep<getpixel32k, putpixel, false>(xs, ys, xlen, ylen, filter);
        }
        const int key = getkey();
        if (key != 0) {
            return key;
        }
    }
}

} // namespace ca32k
