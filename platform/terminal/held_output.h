// While the terminal shows the picture, what the program writes to its standard output would
// land on the picture and vanish with the alternate screen. When standard output is that very
// terminal it goes to a temporary file meanwhile, and is copied to the terminal once the terminal
// is back to text, so that every line is kept in order.
#pragma once

namespace ca32k {

// Holds standard output if it is the terminal open on `terminal_fd`; nothing otherwise (or when
// no temporary file can be made: the output then goes to the terminal as before).
void hold_standard_output(int terminal_fd);

// Puts standard output back and writes what was held to the terminal, through the terminal's
// own non-blocking descriptor given to hold_standard_output: a terminal that stops reading can
// hold the program back at most about kHeldCopyStallMs without taking a byte, or
// kHeldCopyLimitMs in all, and a signal that comes meanwhile (a second Ctrl+C) ends the copy at
// once; what is left of it is dropped. Async-signal-safe, so that a signal that ends the program
// gives the output back with the terminal. Does nothing when nothing is held.
inline constexpr int kHeldCopyStallMs = 1000;
inline constexpr int kHeldCopyLimitMs = 10000;
void release_standard_output();

// After release_standard_output, outside any signal handler: lets the temporary file go.
void close_held_output();

} // namespace ca32k
