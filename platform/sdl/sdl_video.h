// SDL's video subsystem, started when a window opens and stopped when it closes, so that a
// later initgraph starts it afresh.
#pragma once

namespace ca32k {

// Sets the hints the device relies on and starts video (and with it SDL's quit event for
// SIGINT and SIGTERM). False, with SDL_GetError telling why, when no video driver starts.
bool start_sdl_video(bool for_screensaver);

void stop_sdl_video();

} // namespace ca32k
