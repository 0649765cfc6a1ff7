// The system's entry point.
#pragma once

namespace ca32k {

// Reads the command line, starts graphics mode, records the screen's extent and colour range
// and runs the automaton. Never returns: the process ends with 0 after Esc, 1 after a
// graphics failure, 255 for a mode choice outside 1-3.
[[noreturn]] void main(int argc, const char* const* argv);

// The start-up steps after the command line: init_graphics, then maxcolors, maxx, maxy.
void start_graphics();

// The same for a tool that runs the system in this process, through try_init_graphics: 0 with
// graphics mode on and the extent recorded, else the exit code the program would end with.
int try_start_graphics();

} // namespace ca32k
