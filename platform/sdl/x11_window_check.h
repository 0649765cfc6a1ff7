// Whether an X window exists on the display in DISPLAY. SDL's use of a window that is not there
// ends the process from inside Xlib, so the screen saver's window is looked at first.
#pragma once

#include <cstdint>

namespace ca32k {

bool x11_window_exists(std::uint32_t id);

} // namespace ca32k
