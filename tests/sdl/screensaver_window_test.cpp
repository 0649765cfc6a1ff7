// XSCREENSAVER_WINDOW's window id, read as the screen-saver display's wrapper reads --window-id:
// decimal, or hex after 0x, never octal.
#include "platform/sdl/screensaver_window.h"

#include <gtest/gtest.h>

#include <optional>

namespace ca32k {
namespace {

// Runs a table of texts through parse_window_id and compares each result with the id expected,
// std::nullopt standing for a text that is refused.
TEST(ScreensaverWindow, TheWindowIdIsDecimalOrHexAfter0x) {
    // An accepted id lies between 1 and 4294967295, and 4294967296 is refused, not wrapped to 0.
    // Leading zeros change neither base nor range: "0123" is 123, where octal would give 83.
    const struct {
        const char* text;
        std::optional<std::uint32_t> id;
    } cases[] = {
        {"123", 123},
        {"0123", 123},
        {"000000000000000000004194305", 4194305},
        {"0x7b", 123},
        {"0X7B", 123},
        {"0x00400001", 0x400001},
        {"4294967295", 4294967295u},
        {"0xffffffff", 4294967295u},
        {"0", std::nullopt},
        {"0x0", std::nullopt},
        {"4294967296", std::nullopt},
        {"0x100000000", std::nullopt},
        {"0x", std::nullopt},
        {"12ab", std::nullopt},
        {"0x0x12", std::nullopt},
        {"-1", std::nullopt},
        {"+1", std::nullopt},
        {" 1", std::nullopt},
        {"1 ", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        // The quotes make the blank in " 1" and "1 " visible in a failure.
        EXPECT_EQ(parse_window_id(c.text), c.id) << "'" << c.text << "'";
    }
    EXPECT_EQ(parse_window_id(nullptr), std::nullopt);
}

} // namespace
} // namespace ca32k
