// When the X server goes away (the session ends), Xlib would end the process through exit(),
// whose clean-up asks the dead connection to close the window and never returns. This ends
// the process at once instead, with exit code 1 and a line on standard error that names the
// program.
#pragma once

namespace ca32k {

// While the device's window is open on X.
void end_process_when_display_lost();
void stop_ending_process_when_display_lost();

} // namespace ca32k
