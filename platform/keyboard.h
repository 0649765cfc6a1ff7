// The keyboard service: a BIOS-style buffer of 16-bit keystrokes (scan code in the high byte,
// character code in the low byte) and the two BIOS functions the system calls.
#pragma once

#include <cstdint>

namespace ca32k {

constexpr int kKeyboardBufferSize = 15;

// 1: is a keystroke waiting? 0 if not, else its code, or -1 when that code is 0.
// 0: remove and return the next keystroke, waiting for one if none is waiting.
// Every call with 1 is a key poll: the open device presents and delivers its keystrokes, and
// the pace (platform/pace.h) holds the program there until the next generation is due.
int bioskey(int command);

// Devices put keystrokes in here. A keystroke arriving when the buffer is full is dropped
// (returns false).
bool keyboard_push(std::uint16_t keystroke);
int keyboard_waiting(); // number of keystrokes in the buffer
void keyboard_clear();

// The Pause key, which the keyboard service handles itself as the PC's did: the program is held
// at the next key poll, keys typed meanwhile are discarded, and Pause again lets it go on.
// Devices call this when Pause is pressed.
void keyboard_pause_pressed();
bool keyboard_paused();

// Step mode, for tools that show a run: while paused, a '.' typed lets exactly one more sweep
// run, and the program is held again at the poll after it. keyboard_clear (so every initgraph)
// turns it off; a device that wants it turns it on when it opens.
void keyboard_set_step_mode(bool on);

// How many key polls (bioskey(1) calls) have happened since the last initgraph. The generation
// on the screen is the sweep count's (platform/sweep_count.h), not this.
std::uint64_t key_polls();

} // namespace ca32k
