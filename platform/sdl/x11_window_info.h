// A window's X11 side, as SDL tells it: its display connection and window id.
#pragma once

#include <SDL_syswm.h>

namespace ca32k {

// Fills `info` and says whether `window` is an X11 window; false for none or another system.
inline bool x11_window_info(SDL_Window* window, SDL_SysWMinfo& info) {
    SDL_VERSION(&info.version);
    return window != nullptr && SDL_GetWindowWMInfo(window, &info) == SDL_TRUE &&
           info.subsystem == SDL_SYSWM_X11;
}

} // namespace ca32k
