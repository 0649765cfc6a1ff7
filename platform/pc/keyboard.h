// The keyboard service: a BIOS-style buffer of 16-bit keystrokes (scan code in the high byte,
// character code in the low byte) and the two BIOS functions the system calls. It alone writes
// the buffer, from what the open device brings in (platform/pc/device.h), and it alone decides
// whether a wait at a key poll goes on.
#pragma once

#include "platform/pc/device.h"

#include <chrono>
#include <cstdint>

namespace ca32k {

constexpr int kKeyboardBufferSize = 15;

// 1: is a keystroke waiting? 0 if not, else its code, or -1 when that code is 0.
// 0: remove and return the next keystroke, waiting for one if none is waiting.
// Every call with 1 is a key poll: the run's generation hook (platform/pc/run.h) is shown the
// generation, the open device presents and brings in what was typed, and the pace
// (platform/pc/pace.h) holds the program there until the next generation is due, as Pause does
// until it is pressed again. A close request (a window's close button, a signal) and a stop
// request read as Esc there, ahead of anything typed.
int bioskey(int command);

// A keystroke typed, as a device brings one in (for tests and benchmarks that type between
// polls). A keystroke arriving when the buffer is full is dropped (returns false).
bool keyboard_push(std::uint16_t keystroke);
int keyboard_waiting(); // number of keystrokes in the buffer
// The buffer emptied, and Pause, a stop or close request and the poll count withdrawn: by
// initgraph, for every run.
void keyboard_clear();

// The Pause key, which the keyboard service handles itself as the PC's did: the program is held
// at the next key poll, keys typed meanwhile are discarded, and Pause again lets it go on; with
// the run's step mode a '.' typed while held lets exactly one more sweep run. A close or a stop
// request still ends the run. True from the press that holds it to the one that lets it go.
bool keyboard_paused();

// A stop request, for tools that end a run of the system in this process (from the run's
// generation hook): the key poll that comes next (or the one in progress) reads Esc, ahead of
// anything typed, without holding for the pace or Pause, so the run loop ends as after Esc and
// returns. The system itself never asks for one. keyboard_clear (so every initgraph) withdraws
// it.
void request_stop();
bool stop_requested();

// By the run loop, once the first pattern is painted (generation 0) and before the first sweep:
// the device brings in what was typed (it may show the pattern), the run's generation hook
// sees generation 0, and Pause typed by then holds the program there. False when the run is to
// end there, before any sweep: the hook asked for a stop.
bool first_pattern_painted();

// How many key polls (bioskey(1) calls) have happened since the last initgraph. The generation
// on the screen is the sweep count's (platform/pc/sweep_count.h), not this.
std::uint64_t key_polls();

// The time the key polls (and the look at generation 0) took since the last initgraph: the
// generation hook, the device, the pace and Pause. The rest of a run is the system's own.
std::chrono::nanoseconds time_in_key_polls();
// When the last of them returned: the end of a run, before its device closes.
DeviceClock::time_point last_key_poll_end();

} // namespace ca32k
