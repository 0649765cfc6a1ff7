#include "platform/kit/utf8.h"

#include <gtest/gtest.h>

#include <string_view>

namespace ca32k {
namespace {

TEST(Utf8, TheFirstCharacterAndItsLength) {
    const struct {
        std::string_view text;
        char32_t code;
        std::size_t length;
    } cases[] = {
        {"g", U'g', 1},
        {"é", U'é', 2},
        {"€x", U'€', 3}, // what follows is not looked at
        {"\xF0\x9F\x98\x80", U'\U0001F600', 4},
        {std::string_view("\0a", 2), 0, 1}, // a NUL is a character of its own
        {"", 0, 0},
        {"\xC3", 0, 0},     // cut short
        {"\xE2\x82", 0, 0}, // cut short
        {"\xA9", 0, 0},     // a continuation byte first
        {"\xC3"
         "A",
         0, 0},         // no continuation byte where one must be
        {"\xFF", 0, 0}, // no character begins with it
        {"\xF8\x88\x80\x80\x80", 0, 0},
    };
    for (const auto& c : cases) {
        const Utf8Character character = first_utf8_character(c.text);
        EXPECT_EQ(character.code, c.code) << c.text;
        EXPECT_EQ(character.length, c.length) << c.text;
    }
}

} // namespace
} // namespace ca32k
