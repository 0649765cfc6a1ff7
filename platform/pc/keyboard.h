// The keyboard service: a BIOS-style buffer of 16-bit keystrokes (scan code in the high byte,
// character code in the low byte) and the two BIOS functions the system calls.
#pragma once

#include <cstdint>

namespace ca32k {

constexpr int kKeyboardBufferSize = 15;

// 1: is a keystroke waiting? 0 if not, else its code, or -1 when that code is 0.
// 0: remove and return the next keystroke, waiting for one if none is waiting.
// Every call with 1 is a key poll: the open device presents and delivers its keystrokes, and
// the pace (platform/pc/pace.h) holds the program there until the next generation is due.
// A close request (a window's close button, a signal) and a stop request read as Esc there,
// ahead of anything typed.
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

// A stop request, for tools and devices that end a run of the system in this process: the key
// poll that comes next (or the one in progress, once the device's poll has returned) reads Esc,
// ahead of anything typed, without holding for the pace or Pause, so the run loop ends as after
// Esc and returns. The system itself never asks for one. keyboard_clear (so every initgraph)
// withdraws it.
void request_stop();
bool stop_requested();

// How many key polls (bioskey(1) calls) have happened since the last initgraph. The generation
// on the screen is the sweep count's (platform/pc/sweep_count.h), not this.
std::uint64_t key_polls();

} // namespace ca32k
