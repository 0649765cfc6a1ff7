// The window device: the screen shown full screen (or in a window) through SDL2, keys from the
// window's key events. Under xscreensaver it draws into the window given in
// XSCREENSAVER_WINDOW instead of opening one.
#pragma once

#include "platform/pc/device.h"

#include <cstdint>

namespace ca32k {

// On failure sets `error`: grNotDetected when SDL finds no display, grInvalidMode when the
// display cannot give a window, renderer or texture of that size.
std::unique_ptr<Device> open_sdl_device(const FrameView& screen, int& error);

// Whether there is a desktop display for a window (an X11 or Wayland session, or a video
// driver chosen in SDL_VIDEODRIVER).
bool sdl_display_present();

// Screens the open window device has handed to its window's thread, each a generation to show,
// and the generations its window has presented, each once (for tests); 0 when none is open.
std::uint64_t sdl_frames_handed_over();
std::uint64_t sdl_generations_presented();

} // namespace ca32k
