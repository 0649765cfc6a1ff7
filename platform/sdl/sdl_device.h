// The window device: the screen shown full screen (or in a window) through SDL2, keys from the
// window's key events. Under xscreensaver it draws into the window given in
// XSCREENSAVER_WINDOW instead of opening one.
#pragma once

#include "platform/device.h"

namespace ca32k {

// On failure sets `error`: grNotDetected when SDL finds no display, grInvalidMode when the
// display cannot give a window, renderer or texture of that size.
std::unique_ptr<Device> open_sdl_device(int width, int height, int& error);

// Whether there is a desktop display for a window (an X11 or Wayland session, or a video
// driver chosen in SDL_VIDEODRIVER).
bool sdl_display_present();

} // namespace ca32k
