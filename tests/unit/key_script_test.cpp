#include "platform/headless/key_script.h"

#include "platform/pc/keyboard.h"
#include "run/headless_run.h"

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

Keys repeated(std::uint64_t generation, int count, std::uint16_t keystroke = 0x2D78) {
    Keys keys;
    for (int i = 0; i < count; ++i) {
        keys.emplace(generation, keystroke);
    }
    return keys;
}

Keys joined(Keys a, const Keys& b) {
    a.insert(b.begin(), b.end());
    return a;
}

// Where the keyboard would drop a keystroke, by a model of it: the keys due at 0 wait before the
// first sweep, and at the poll after sweep N those due at N come in and one is taken.
TEST(KeyScript, KeyboardOverflow) {
    struct Case {
        Keys keys;
        std::optional<std::uint64_t> overflow;
        std::uint64_t waiting;
    };
    const Case cases[] = {
        {{}, std::nullopt, 0},
        {repeated(5, 15), std::nullopt, 0},
        {repeated(5, 16), 5, 16},
        {repeated(0, 15), std::nullopt, 0},
        {repeated(0, 16), 0, 16},
        {joined(repeated(0, 15), repeated(1, 1)), 1, 16},
        {joined(repeated(5, 15), repeated(6, 1)), std::nullopt, 0},
        {joined(repeated(5, 15), repeated(6, 2)), 6, 16},
        {joined(repeated(5, 10), repeated(7, 6)), std::nullopt, 0},
        {joined(repeated(5, 10), repeated(7, 7)), std::nullopt, 0},
        {joined(repeated(5, 10), repeated(7, 8)), 7, 16},
        {joined(repeated(5, 15), repeated(20, 15)), std::nullopt, 0},
        {joined(repeated(18446744073709551614u, 15), repeated(18446744073709551615u, 2)),
         18446744073709551615u, 16},
    };
    for (const Case& c : cases) {
        std::uint64_t waiting = 0;
        const auto overflow = keyboard_overflow(c.keys, waiting);
        EXPECT_EQ(overflow, c.overflow) << c.keys.size() << " keys";
        if (overflow) {
            EXPECT_EQ(waiting, c.waiting);
        }
    }
    Keys keys;
    std::string error;
    std::string sixteen;
    for (int i = 0; i < 16; ++i) {
        sixteen += i == 0 ? "5:x" : ",5:x";
    }
    EXPECT_FALSE(parse_key_script(sixteen, keys, error));
    EXPECT_NE(error.find("15"), std::string::npos) << error;
}

// The model against the keyboard itself: in a real run the keys waiting at each generation are
// those the model counts, as long as it finds no overflow; where it finds one, a key is lost.
TEST(KeyScript, TheModelIsTheKeyboards) {
    const Keys scripts[] = {
        joined(repeated(0, 15), repeated(1, 1)), joined(repeated(5, 15), repeated(6, 1)),
        joined(repeated(5, 10), repeated(7, 7)), joined(repeated(5, 10), repeated(7, 8)),
        joined(repeated(3, 4), repeated(4, 12)), repeated(2, 16),
    };
    for (const Keys& keys : scripts) {
        std::vector<std::uint64_t> seen;
        HeadlessRun run;
        run.arguments = {"/V1", "/W0.9"};
        run.generations = 40;
        run.keys = keys;
        run.on_generation = [&seen](std::uint64_t) {
            seen.push_back(static_cast<std::uint64_t>(keyboard_waiting()));
        };
        run_headless(run);
        ASSERT_EQ(seen.size(), 41u);
        // Unbounded: what would wait at each generation if the buffer had no limit.
        std::vector<std::uint64_t> model(41);
        std::uint64_t after_poll = keys.count(0);
        model[0] = after_poll;
        for (std::uint64_t generation = 1; generation <= 40; ++generation) {
            model[generation] = after_poll;
            const std::uint64_t in = after_poll + keys.count(generation);
            after_poll = in > 0 ? in - 1 : 0;
        }
        std::uint64_t waiting = 0;
        if (keyboard_overflow(keys, waiting)) {
            EXPECT_NE(seen, model) << keys.size() << " keys: the overflow lost nothing";
        } else {
            EXPECT_EQ(seen, model) << keys.size() << " keys";
        }
    }
}

} // namespace
} // namespace ca32k
