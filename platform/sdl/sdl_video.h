// SDL's video subsystem, started when a window opens and stopped when it closes, so that a
// later initgraph starts it afresh.
#pragma once

#include <string>

namespace ca32k {

// Sets the hints the device relies on and starts video (and with it SDL's quit event for
// SIGINT and SIGTERM): the driver named in SDL_VIDEODRIVER, else X11 or Wayland where their
// session is named. False, with `failure` telling why and nothing of SDL left started, when no
// such driver starts.
bool start_sdl_video(bool for_screensaver, std::string& failure);

void stop_sdl_video();

} // namespace ca32k
