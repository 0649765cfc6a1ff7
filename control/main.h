// The system's entry point, and the one way into a run of it.
#pragma once

#include "platform/pc/run.h"

namespace ca32k {

struct RunStart {
    int exit_code = 0; // 0 with graphics mode on, else the exit code the program ends with
    int rseed = 1;     // the random seed of the command line, for run_loop
};

// The one way into a run: every setting afresh (the shared settings, the keyboard, the sweep
// count), the command line read, `run` in place with its seed, and graphics mode started as the
// program starts it (init_graphics's steps, messages and key, then maxcolors, maxx and maxy),
// without ending the process: exit_code is 1 after a failed start-up, 255 for a mode choice
// outside 1-3 (with nothing shown). After it, run_loop (control/run_loop.h) runs the run, or a
// tool or test drives its steps.
RunStart start_run(RunSetup run, int argc, const char* const* argv);

// The program: the same start, but through init_graphics, whose DetectVGA32k and failure path
// end the process themselves (255 for a mode choice outside 1-3, 1 after a graphics failure);
// then run_loop, the run's at_end, and the process ends with 0 after Esc. Never returns.
[[noreturn]] void main(const RunSetup& run, int argc, const char* const* argv);

} // namespace ca32k
