#include "tools/key_script.h"

#include <gtest/gtest.h>

#include <vector>

namespace ca32k {
namespace {

using Keys = std::multimap<std::uint64_t, std::uint16_t>;

TEST(KeyScript, Entries) {
    const std::pair<const char*, Keys> cases[] = {
        {"", {}},
        {"0:esc", {{0, 0x011B}}},
        {"5:0x2267,5:G,10:home", {{5, 0x2267}, {5, 0x2247}, {10, 0x4700}}},
        {"1:0x0000", {{1, 0x0000}}},
        {"3:x", {{3, 0x2D78}}},
        {"3:,", {{3, 0x332C}}},
        {"3:,,4:y", {{3, 0x332C}, {4, 0x1579}}},
        {"2::", {{2, 0x273A}}},
        {"7:F10,8:pgdn", {{7, 0x4400}, {8, 0x5100}}},
        {"18446744073709551615:a", {{18446744073709551615u, 0x1E61}}},
    };
    for (const auto& [text, expected] : cases) {
        Keys keys;
        std::string error;
        EXPECT_TRUE(parse_key_script(text, keys, error)) << text << ": " << error;
        EXPECT_EQ(keys, expected) << text;
    }
}

TEST(KeyScript, BadEntriesAreNamed) {
    for (const char* text :
         {"x", "5", "5:", ":x", "-1:x", "a:x", "5:escape", "5:0x12345", "5:0x", "5:0xZZ", "1:x,",
          "1:x,,", "18446744073709551616:x", "5:é", " 5:x", "5 :x"}) {
        Keys keys;
        std::string error;
        EXPECT_FALSE(parse_key_script(text, keys, error)) << text;
        EXPECT_NE(error.find('\''), std::string::npos) << text << ": " << error;
    }
}

} // namespace
} // namespace ca32k
