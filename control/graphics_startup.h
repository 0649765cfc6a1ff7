// Video-mode selection and graphics start-up.
#pragma once

namespace ca32k {

// Enters graphics mode in the chosen mode and returns 0; on a graphics failure reports it,
// waits for a key and ends the process with 1.
int init_graphics();

// The driver's detect routine: takes the mode from vmode or the mode menu and returns the
// driver mode (0, 3 or 4). A choice outside 1-3 ends the process with 255.
int DetectVGA32k();

} // namespace ca32k
