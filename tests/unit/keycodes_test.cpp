/*
 * Checks the three keycode lookups against fixed tables, each with inputs that must give nullopt
 * instead of a code.
 */
#include "platform/kit/keycodes.h"

#include <gtest/gtest.h>

namespace ca32k {
namespace {

TEST(Keycodes, PrintableAsciiOnAUsKeyboard) {
    // The high byte is the key's scan code and the low byte its ASCII character, so shift changes
    // only the low byte: 'a' is 0x1E61 and 'A' is 0x1E41.
    const std::pair<char, std::uint16_t> cases[] = {
        {'a', 0x1E61}, {'A', 0x1E41}, {'g', 0x2267}, {'G', 0x2247}, {'x', 0x2D78},
        {' ', 0x3920}, {'1', 0x0231}, {'0', 0x0B30}, {'!', 0x0221}, {'~', 0x297E},
        {',', 0x332C}, {'/', 0x352F}, {'?', 0x353F}, {'"', 0x2822}, {'|', 0x2B7C},
        {'_', 0x0C5F}, {'+', 0x0D2B}, {'z', 0x2C7A}, {'m', 0x326D}, {'}', 0x1B7D},
    };
    for (const auto& [character, code] : cases) {
        EXPECT_EQ(ascii_keystroke(character), code) << character;
    }
    // 0x1F and 0x7F lie just outside the printable range, whose ends, space and '~', are in the
    // table above.
    EXPECT_EQ(ascii_keystroke('\x1F'), std::nullopt);
    EXPECT_EQ(ascii_keystroke('\x7F'), std::nullopt);
}

TEST(Keycodes, CodePage437) {
    EXPECT_EQ(unicode_to_cp437(U'a'), 0x61);
    EXPECT_EQ(unicode_to_cp437(U'\u00E9'), 0x82); // é
    EXPECT_EQ(unicode_to_cp437(U'\u00C7'), 0x80); // Ç
    EXPECT_EQ(unicode_to_cp437(U'\u2551'), 0xBA); // ║
    EXPECT_EQ(unicode_to_cp437(U'\u2554'), 0xC9); // ╔
    EXPECT_EQ(unicode_to_cp437(U'\u00A0'), 0xFF);
    EXPECT_EQ(unicode_to_cp437(U'\u20AC'), std::nullopt); // € is not in code page 437
}

TEST(Keycodes, NamedKeys) {
    // Keys without a character have a low byte of 0. F1 to F10 run on from 0x3B, so f5 is 0x3B + 4
    // = 0x3F.
    const std::pair<const char*, std::uint16_t> cases[] = {
        {"esc", 0x011B},  {"ESC", 0x011B},       {"enter", 0x1C0D}, {"space", 0x3920},
        {"tab", 0x0F09},  {"backspace", 0x0E08}, {"home", 0x4700},  {"end", 0x4F00},
        {"pgup", 0x4900}, {"pgdn", 0x5100},      {"up", 0x4800},    {"down", 0x5000},
        {"left", 0x4B00}, {"right", 0x4D00},     {"ins", 0x5200},   {"del", 0x5300},
        {"f1", 0x3B00},   {"F10", 0x4400},       {"f5", 0x3F00},    {"x", 0x2D78},
    };
    for (const auto& [name, code] : cases) {
        EXPECT_EQ(named_keystroke(name), code) << name;
    }
    // Neighbours of valid names: f0 and f11 border the range, and f01 has a leading zero.
    for (const char* bad : {"", "f0", "f11", "f01", "escape", "\x01"}) {
        EXPECT_EQ(named_keystroke(bad), std::nullopt) << bad;
    }
}

} // namespace
} // namespace ca32k
