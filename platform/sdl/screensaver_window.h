// The window that xscreensaver hands the programs it runs, in XSCREENSAVER_WINDOW.
#pragma once

#include <cstdint>
#include <optional>

namespace ca32k {

struct ScreensaverWindow {
    bool given = false;   // the variable is set and not empty
    std::uint32_t id = 0; // the X window id, when valid
    bool valid = false;   // a window id in hex (0x...) or decimal
};

ScreensaverWindow screensaver_window();

// The X window id in `text`, nullopt when it is not one.
std::optional<std::uint32_t> parse_window_id(const char* text);

} // namespace ca32k
