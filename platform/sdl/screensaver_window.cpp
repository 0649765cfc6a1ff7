/*
 * Reads the window id from the environment, keeping an absent variable apart from one that holds
 * no usable id.
 */
#include "platform/sdl/screensaver_window.h"

#include <cerrno>
#include <cstdlib>

namespace ca32k {

std::optional<std::uint32_t> parse_window_id(const char* text) {
    if (text == nullptr || *text < '0' || *text > '9') {
        return std::nullopt; // no sign, no blanks
    }
    // strtoull leaves errno alone on success, so an old value would look like an overflow.
    errno = 0;
    char* end = nullptr;
    // Base 0 also reads a leading 0 as octal: "010" is 8.
    const unsigned long long value = std::strtoull(text, &end, 0);
    if (errno != 0 || *end != '\0' || value == 0 || value > UINT32_MAX) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(value);
}

ScreensaverWindow screensaver_window() {
    ScreensaverWindow window;
    const char* text = std::getenv("XSCREENSAVER_WINDOW");
    if (text == nullptr || *text == '\0') {
        return window;
    }
    window.given = true;
    if (const std::optional<std::uint32_t> id = parse_window_id(text)) {
        window.id = *id;
        window.valid = true;
    }
    return window;
}

} // namespace ca32k
