/*
 * Checks the run loop from its window arithmetic up to whole runs without a display. The window
 * test sets the screen size and factor in the globals, settles the factor, then computes the
 * window; it leaves its last values in those globals. The later tests go through run(), which
 * passes arguments, a generation count and keystrokes filed by sweep count to run_headless. They
 * judge the final pixels and the way the run ended, often by comparing two runs, so no stored
 * pictures are needed.
 */
#include "control/command_line.h"
#include "control/run_loop.h"
#include "run/headless_run.h"
#include "system/globals.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ca32k {
namespace {

// The factor is kept as text so that it goes through text_to_float as an argument would; xs and ys
// are the first column and row expected.
struct WindowCase {
    int max_x, max_y;
    const char* factor;
    int xs, ys;
};

TEST(RunLoop, WindowsForEachScreenAndFactor) {
    // At 319 the centre column is 319 / 2 + 1 = 160, and factor 0.5 starts at 80. With 0.9 the
    // start is 143, not 144: the single nearest 0.9 lies just under it, and the product, about
    // 143.999996, is cut to a whole number. Factors of 1 and above settle to 0.9, negative ones to
    // 0.
    const WindowCase cases[] = {
        {319, 199, "0", 0, 0},       {319, 199, "0.5", 80, 50},   {319, 199, "0.9", 143, 89},
        {319, 199, "1", 143, 89},    {319, 199, "2.5", 143, 89},  {639, 479, "0", 0, 0},
        {639, 479, "0.5", 160, 120}, {639, 479, "0.9", 287, 215}, {639, 479, "1", 287, 215},
        {639, 479, "2.5", 287, 215}, {799, 599, "0", 0, 0},       {799, 599, "0.5", 200, 150},
        {799, 599, "0.9", 359, 269}, {799, 599, "1", 359, 269},   {799, 599, "2.5", 359, 269},
        {319, 199, "-0.5", 0, 0},    {319, 199, "-1e999", 0, 0},  {319, 199, "1e999", 143, 89},
    };
    for (const WindowCase& c : cases) {
        maxx = static_cast<std::int16_t>(c.max_x);
        maxy = static_cast<std::int16_t>(c.max_y);
        windowscale = text_to_float(c.factor);
        // Has to come before compute_window, which takes no arguments and works from the globals
        // set here.
        settle_windowscale();
        const Window window = compute_window();
        EXPECT_EQ(window.xc, c.max_x / 2 + 1);
        EXPECT_EQ(window.yc, c.max_y / 2 + 1);
        EXPECT_EQ(window.xs, c.xs) << c.max_x << " at " << c.factor;
        EXPECT_EQ(window.ys, c.ys) << c.max_y << " at " << c.factor;
    }
}

// The cells a sweep visits, as its 16-bit steps from the first column and row to the last
// give them.
TEST(RunLoop, AWindowsCells) {
    // Given as first column, first row, last column, last row, both ends counted: 143 to 160 is 18
    // columns and 89 to 100 is 12 rows. A start past the end gives no cells. In the wrapping case
    // 32760 to 32767 is 8 steps and -32768 to -32760 is 9, so 17.
    const std::pair<Window, std::int64_t> cases[] = {
        {{0, 0, 160, 100}, 161 * 101},
        {{143, 89, 160, 100}, 18 * 12},
        {{319, 199, 319, 199}, 1},
        {{100, 100, 50, 50}, 0},
        {{100, 10, 200, 9}, 0},
        {{32760, 32760, -32760, -32760}, 17 * 17}, // the steps wrap round the 16-bit range
    };
    for (const auto& [window, cells] : cases) {
        EXPECT_EQ(window.cells(), cells) << window.xs << "," << window.ys;
    }
}

HeadlessResult run(std::vector<std::string> arguments, std::uint64_t generations,
                   std::multimap<std::uint64_t, std::uint16_t> keys = {}) {
    HeadlessRun r;
    r.arguments = std::move(arguments);
    r.generations = generations;
    r.keys = std::move(keys);
    return run_headless(r);
}

// Grey means that three 5-bit fields are equal: 1057 is 1024 + 32 + 1, so the product repeats the
// low five bits in each field, as 1 gives 0x0421 and 31 gives 0x7FFF. An all-dark screen passes
// too, hence any_lit beside it.
bool all_grey(const std::vector<std::uint16_t>& pixels) {
    for (const std::uint16_t p : pixels) {
        if (p != (p & 31) * 1057) {
            return false;
        }
    }
    return true;
}

bool any_lit(const std::vector<std::uint16_t>& pixels) {
    for (const std::uint16_t p : pixels) {
        if (p != 0) {
            return true;
        }
    }
    return false;
}

constexpr std::uint16_t kEsc = 0x011B;
constexpr std::uint16_t kSmallG = 0x2267;
constexpr std::uint16_t kBigG = 0x2247;
constexpr std::uint16_t kX = 0x2D78;

TEST(RunLoop, EscEndsWithZeroAndTheLastGenerationOnTheScreen) {
    // The limit of 100 lies far beyond the Esc, so ending at 3 can be put down to the key.
    const HeadlessResult ended = run({"/V1"}, 100, {{3, kEsc}});
    EXPECT_FALSE(ended.stopped);
    EXPECT_EQ(ended.exit_code, 0);
    EXPECT_EQ(ended.sweeps, 3u)
        << "Esc arrives after sweep 3 and is taken at the poll that follows";
    EXPECT_EQ(ended.screen.pixels, run({"/V1"}, 3).screen.pixels);
}

TEST(RunLoop, GTogglesGreyAndStartsANewPattern) {
    const HeadlessResult colour = run({"/V1"}, 2);
    EXPECT_FALSE(all_grey(colour.screen.pixels));
    for (const std::uint16_t g : {kSmallG, kBigG}) {
        // Two generations are needed: the key is taken after the first sweep, so the second is the
        // first one in grey.
        const HeadlessResult grey = run({"/V1"}, 2, {{0, g}});
        EXPECT_TRUE(all_grey(grey.screen.pixels));
        EXPECT_TRUE(any_lit(grey.screen.pixels));
    }
    const HeadlessResult back = run({"/V1"}, 3, {{0, kSmallG}, {1, kBigG}});
    EXPECT_FALSE(all_grey(back.screen.pixels)) << "twice comes back to colour";
    EXPECT_TRUE(all_grey(run({"/V1", "/G"}, 2).screen.pixels));
    EXPECT_FALSE(all_grey(run({"/V1", "/G"}, 2, {{0, kSmallG}}).screen.pixels));
}

TEST(RunLoop, AnyOtherKeyStartsADifferentPatternInTheSameRendering) {
    const HeadlessResult first = run({"/V1"}, 1);
    const HeadlessResult after_key = run({"/V1"}, 1, {{0, kX}});
    // The key waiting before the first sweep is taken after it; generation 1 of the second
    // pattern follows.
    const HeadlessResult second = run({"/V1"}, 2, {{0, kX}});
    EXPECT_EQ(after_key.screen.pixels, first.screen.pixels)
        << "a waiting key never cuts a sweep short";
    EXPECT_NE(second.screen.pixels, run({"/V1"}, 2).screen.pixels);
    EXPECT_FALSE(all_grey(second.screen.pixels));
    // Whatever the key, the second pattern is the same one that x starts, so its code plays no
    // part in the new pattern.
    for (const std::uint16_t key : {std::uint16_t{0x4700}, std::uint16_t{0x0000},
                                    std::uint16_t{0x3B00}, std::uint16_t{0x2E03}}) {
        EXPECT_EQ(run({"/V1"}, 2, {{0, key}}).screen.pixels, second.screen.pixels)
            << "no key without meaning quits or toggles grey: " << std::hex << key;
    }
}

TEST(RunLoop, SeedsThatPaintTheSameFirstPattern) {
    // With 0 generations the screen still shows the starting pattern, before any sweep has changed
    // it.
    const auto first = [](std::vector<std::string> arguments) {
        return run(std::move(arguments), 0).screen.pixels;
    };
    EXPECT_EQ(first({"/V1"}), first({"/V1", "/R1"}));
    // The seed counts as 16 bits, in which -1 and 65535 are the same.
    EXPECT_EQ(first({"/V1", "/R-1"}), first({"/V1", "/R65535"}));
    EXPECT_NE(first({"/V1", "/R0"}), first({"/V1", "/R1"}));
    EXPECT_NE(first({"/V1", "/R2"}), first({"/V1", "/R1"}));
}

TEST(RunLoop, OutsideThePaintedAreaTheScreenStaysDark) {
    const HeadlessResult small = run({"/V1", "/W0.9"}, 5, {{2, kX}});
    ASSERT_EQ(small.screen.width, 320);
    for (int y = 0; y < small.screen.height; ++y) {
        for (int x = 0; x < small.screen.width; ++x) {
            // The window starts at 143, 89, and the far edges are its mirror image: 319 - 143 =
            // 176 and 199 - 89 = 110. The key at 2 brings in a second pattern, which must keep to
            // the same area.
            const bool inside = x >= 143 && x <= 176 && y >= 89 && y <= 110;
            if (!inside) {
                ASSERT_EQ(small.screen.pixels[static_cast<std::size_t>(y) * 320 + x], 0)
                    << x << "," << y;
            }
        }
    }
    EXPECT_TRUE(any_lit(small.screen.pixels));
}

TEST(RunLoop, ModeChoicesGiveTheirScreens) {
    const std::pair<const char*, int> cases[] = {{"/V1", 320}, {"/V2", 640}, {"/V3", 800}};
    for (const auto& [argument, width] : cases) {
        EXPECT_EQ(run({argument}, 0).screen.width, width) << argument;
    }
    for (const char* argument : {"/V0", "/V4", "/V"}) {
        // Five generations are allowed, yet stopped stays false: the program ended by itself with
        // 255 instead of reaching the limit.
        const HeadlessResult refused = run({argument}, 5);
        EXPECT_EQ(refused.exit_code, 255) << argument;
        EXPECT_FALSE(refused.stopped);
    }
}

} // namespace
} // namespace ca32k
