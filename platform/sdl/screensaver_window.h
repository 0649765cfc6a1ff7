// The window that xscreensaver hands the programs it runs, in XSCREENSAVER_WINDOW.
#pragma once

#include <cstdint>
#include <optional>

namespace ca32k {

struct ScreensaverWindow {
    bool given = false;   // the variable is set and not empty
    std::uint32_t id = 0; // the X window id, when valid
    bool valid = false;   // a window id in decimal or in hex after 0x
};

ScreensaverWindow screensaver_window();

// The X window id in `text`: decimal digits ("0123" is 123, never octal) or hex digits after
// "0x" or "0X", from 1 to 4294967295, nothing else. nullopt when it is not one.
std::optional<std::uint32_t> parse_window_id(const char* text);

} // namespace ca32k
