// The run loop: seeds once, then paints and sweeps pattern after pattern until Esc.
#pragma once

#include "automaton/window.h"

namespace ca32k {

constexpr int kEscKeyCode = 27;

// The factor 1.0 or more becomes 0.9 in single precision (0x3F666666). A factor below 0.0 or
// not a number becomes 0.0, the whole screen.
void settle_windowscale();

// The window for the settled factor: from (xs, ys) to one past the screen centre (xc, yc).
Window compute_window();

// The steps before the first turn: srand(rseed), then settle_windowscale().
void begin_run(int rseed);

// Runs turns until Esc, then restores the text screen and ends the process with 0.
[[noreturn]] void run_loop(int rseed);

} // namespace ca32k
