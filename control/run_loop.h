// The run loop: seeds once, then paints and sweeps pattern after pattern until Esc. Its steps
// are callable one by one, for tools that run the system in this process.
#pragma once

#include "automaton/window.h"

namespace ca32k {

constexpr int kEscKeyCode = 27;

// The factor 1.0 or more becomes 0.9 in single precision (0x3F666666). A factor below 0.0 or
// not a number becomes 0.0, the whole screen.
void settle_windowscale();

// The window for the settled factor: from (xs, ys) to one past the screen centre (xc, yc).
Window compute_window();

// The steps before the first turn: srand(rseed), then settle_windowscale(); the run's start
// (mode, seed, grey, factor) is recorded for the command that makes its screen again
// (platform/pc/run_record.h).
void begin_run(int rseed);

// What the key that ended a turn's sweeps does: Esc ends the run (false); G or g flips
// grayscale; every key but Esc leads to a new turn (true).
bool after_turn(int key);

// begin_run and the window, computed once; then turns until Esc (or a stop request,
// platform/pc/keyboard.h, which the key poll reads as Esc): each paints the window with a new
// pattern (seed_screen) and sweeps it until a key comes (do_ca), with the run's one FILTER, and
// after_turn takes the key. The first pattern is generation 0 (first_pattern_painted), where a
// tool may stop the run before any sweep. Then back to the text screen: returns 0, the exit
// code after Esc.
int run_loop(int rseed);

} // namespace ca32k
