// Video-mode selection and graphics start-up.
#pragma once

namespace ca32k {

constexpr int kGraphicsFailureExitCode = 1;
constexpr int kInvalidChoiceExitCode = 255;

// Enters graphics mode in the chosen mode and returns 0; on a graphics failure reports it,
// waits for a key and ends the process with 1.
int init_graphics();

// The driver's detect routine: takes the mode from vmode or the mode menu and returns the
// driver mode (0, 3 or 4). A choice outside 1-3 ends the process with 255.
int DetectVGA32k();

// The mode choice as DetectVGA32k takes it (the menu when vmode is -1, its answer stored in
// vmode), without ending anything: the driver mode, or -1 for a choice outside 1-3.
int choose_driver_mode();

// init_graphics for a tool that runs the system in this process: the same steps, messages and
// key, but instead of ending the process it returns the exit code the program would end with
// (1, or 255 for a choice outside 1-3, with nothing shown); 0 once graphics mode is on.
int try_init_graphics();

} // namespace ca32k
