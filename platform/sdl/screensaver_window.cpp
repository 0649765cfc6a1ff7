/*
 * Reads the window id in XSCREENSAVER_WINDOW and parses it strictly. The result keeps an absent
 * value apart from a malformed one, so that a caller can refuse the second instead of carrying on
 * as if nothing was given.
 */
#include "platform/sdl/screensaver_window.h"

#include "platform/pc/settings.h"

#include <charconv>
#include <string_view>

namespace ca32k {

std::optional<std::uint32_t> parse_window_id(const char* text) {
    if (text == nullptr) {
        return std::nullopt;
    }
    std::string_view digits = text;
    int base = 10; // "0123" is 123, as the screen-saver display's wrapper reads it too
    if (digits.starts_with("0x") || digits.starts_with("0X")) {
        digits.remove_prefix(2);
        base = 16;
    }
    // from_chars takes no blanks, sign or second "0x", and fails above 4294967295.
    std::uint32_t value = 0;
    const auto [end, status] =
        std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
    // The end check refuses "12ab", where parsing stops at the a; "0x" alone leaves no digits and
    // fails by its status.
    if (status != std::errc{} || end != digits.data() + digits.size() || value == 0) {
        return std::nullopt;
    }
    return value;
}

ScreensaverWindow screensaver_window() {
    ScreensaverWindow window;
    const char* text = setting_value(setting("XSCREENSAVER_WINDOW"));
    if (text == nullptr || *text == '\0') {
        return window;
    }
    // Set before parsing: text that is no id leaves given true, valid false and id 0.
    window.given = true;
    if (const std::optional<std::uint32_t> id = parse_window_id(text)) {
        window.id = *id;
        window.valid = true;
    }
    return window;
}

} // namespace ca32k
