// The generation sweep and the key poll.
#pragma once

#include "automaton/filter.h"
#include "automaton/window.h"

namespace ca32k {

// Key codes: 0 no key, 1-255 a character code, 256 + scan code for a key without a character.
constexpr int kKeyCodeForScanCode = 256;

// One poll of the keyboard; 0 when no keystroke waits. Never waits.
int getkey();

// Rewrites the window in place, one generation a sweep, polling the keyboard after each
// complete sweep; returns the key code of the first key found. Each complete sweep is counted
// (platform/pc/sweep_count.h) before its poll.
int do_ca(int xs, int ys, int xc, int yc, FILTER* filter);
inline int do_ca(const Window& window, FILTER* filter) {
    return do_ca(window.xs, window.ys, window.xc, window.yc, filter);
}

} // namespace ca32k
