// A screen saver may take the window it lent away at any moment: xscreensaver does so as it
// stops its display, right after sending SIGTERM. Xlib would report the next drawing into the
// vanished window as an error and end the process through exit(), whose clean-up from the
// window's own thread aborts. While this is in force, that error ends the process at once,
// quietly and with exit code 0, as SIGTERM does; other errors go on as before.
#pragma once

namespace ca32k {

// Before SDL starts its video, so that SDL's own error handler passes such errors on here.
void end_process_when_window_lost();
// After SDL has stopped its video.
void stop_ending_process_when_window_lost();

} // namespace ca32k
