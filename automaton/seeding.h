// Seeding: paints the window, and through plot4 its mirror images, with random colours.
#pragma once

#include "automaton/window.h"

namespace ca32k {

// Row by row from (xs, ys) to (xc, yc) inclusive; three draws a cell in colour, one in grey.
void seed_screen(int xs, int ys, int xc, int yc);
inline void seed_screen(const Window& window) {
    seed_screen(window.xs, window.ys, window.xc, window.yc);
}

} // namespace ca32k
