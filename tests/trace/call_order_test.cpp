/*
 * Checks the order of the graphics calls that plotting, neighbourhood reads, a sweep and a whole
 * run make, by comparing recorded lines of text. Tests in the fixture enter a 640x480 mode, do
 * their set-up and only then call start_tracing, which empties the list so that it holds just the
 * calls under test. The last test goes through run_headless instead and counts the calls at two
 * points. One plot is five calls, a palette set and four pixel writes; one cell of a sweep is
 * fourteen.
 */
#include "automaton/filter.h"
#include "automaton/random.h"
#include "automaton/seeding.h"
#include "automaton/sweep.h"
#include "display/plot.h"
#include "platform/pc/keyboard.h"
#include "run/headless_run.h"
#include "support/headless_screen.h"
#include "trace/kernel_trace.h"

#include <gtest/gtest.h>

namespace ca32k {
namespace {

using Calls = std::vector<std::string>;

class CallOrder : public ::testing::Test {
  protected:
    void SetUp() override { testing::enter_mode(2); } // 640x480
    // The tracing flag outlives a test, so it is cleared here even when an ASSERT has ended the
    // body early.
    void TearDown() override {
        testing::stop_tracing();
        restorecrtmode();
    }
};

TEST_F(CallOrder, Plot4SetsTheColourOnceThenWritesFourPixels) {
    struct Case {
        int x, y, colour;
        Calls calls;
    };
    // The four writes are the point and its mirrors at 639 - x and 479 - y: 10,20 gives 629 and
    // 459. The colour splits into 5-bit channels, 0x7C1F into 31 0 31, and bit 15 is ignored, so
    // 0xFFFF is 31 31 31. Points off the screen, such as -1,-1, are still recorded.
    const Case cases[] = {
        {10,
         20,
         0x7C1F,
         {"setrgbpalette 1026 31 0 31", "putpixel 10 20", "putpixel 629 20", "putpixel 10 459",
          "putpixel 629 459"}},
        {319,
         239,
         0x0421,
         {"setrgbpalette 1026 1 1 1", "putpixel 319 239", "putpixel 320 239", "putpixel 319 240",
          "putpixel 320 240"}},
        {320,
         240,
         0xFFFF,
         {"setrgbpalette 1026 31 31 31", "putpixel 320 240", "putpixel 319 240", "putpixel 320 239",
          "putpixel 319 239"}},
        {-1,
         -1,
         0x03E0,
         {"setrgbpalette 1026 0 31 0", "putpixel -1 -1", "putpixel 640 -1", "putpixel -1 480",
          "putpixel 640 480"}},
    };
    for (const Case& c : cases) {
        testing::start_tracing();
        plot4(c.x, c.y, c.colour);
        EXPECT_EQ(testing::kernel_calls(), c.calls);
    }
}

TEST_F(CallOrder, FillFilterReadsTheRowBelowFirst) {
    FILTER filter{};
    testing::start_tracing();
    fill_filter(0, 0, &filter);
    EXPECT_EQ(testing::kernel_calls(), (Calls{"getpixel -1 1", "getpixel 0 1", "getpixel 1 1",
                                              "getpixel -1 0", "getpixel 0 0", "getpixel 1 0",
                                              "getpixel -1 -1", "getpixel 0 -1", "getpixel 1 -1"}));
}

TEST_F(CallOrder, EachCellIsReadThenPlottedAndThePollComesAfterTheSweep) {
    srand(1);
    // Painted before tracing starts, or its plots would shift the indices below.
    seed_screen(318, 238, 320, 240);
    keyboard_push(0x2D78);
    FILTER filter{};
    testing::start_tracing();
    const std::uint64_t polls = key_polls();
    do_ca(319, 239, 320, 240, &filter);
    const Calls& calls = testing::kernel_calls();
    ASSERT_EQ(calls.size(), 4u * (9 + 1 + 4)) << "four cells, each nine reads and one plot";
    const int cells[][2] = {{319, 239}, {320, 239}, {319, 240}, {320, 240}};
    for (int cell = 0; cell < 4; ++cell) {
        // Cells go along a row first. Within a cell's fourteen calls, 0 to 8 are the reads with
        // the centre at 4, 9 sets the colour and 10 is the unmirrored write.
        const std::size_t first = cell * 14u;
        const auto [x, y] = cells[cell];
        EXPECT_EQ(calls[first], "getpixel " + std::to_string(x - 1) + " " + std::to_string(y + 1));
        EXPECT_EQ(calls[first + 4], "getpixel " + std::to_string(x) + " " + std::to_string(y));
        EXPECT_EQ(calls[first + 9].rfind("setrgbpalette 1026 ", 0), 0u);
        EXPECT_EQ(calls[first + 10], "putpixel " + std::to_string(x) + " " + std::to_string(y));
    }
    EXPECT_EQ(key_polls(), polls + 1);
}

// A whole run to its first generation: the first pattern painted once (seed_screen: one plot4
// a cell), shown to the tool at generation 0, then one sweep (nine reads and one plot4 a cell).
TEST(RunCallOrder, TheFirstPatternIsPaintedOnceBeforeTheFirstSweep) {
    HeadlessRun run;
    run.arguments = {"/V1", "/W0.9"}; // the window: columns 143-160, rows 89-100
    run.generations = 1;
    std::size_t calls_at_generation_0 = 0;
    run.on_generation = [&calls_at_generation_0](std::uint64_t generation) {
        if (generation == 0) {
            calls_at_generation_0 = testing::kernel_calls().size();
        }
    };
    testing::start_tracing();
    const HeadlessResult result = run_headless(run);
    testing::stop_tracing();
    ASSERT_TRUE(result.stopped);
    // 216 cells: 1080 calls for the painting, then 3024 for the sweep, 4104 in all.
    constexpr std::size_t kCells = 18 * 12;
    const Calls& calls = testing::kernel_calls();
    EXPECT_EQ(calls_at_generation_0, kCells * (1 + 4)) << "the pattern painted once";
    EXPECT_EQ(calls.size(), kCells * (1 + 4) + kCells * (9 + 1 + 4));
    for (std::size_t i = 0; i < calls_at_generation_0 && i < calls.size(); ++i) {
        ASSERT_NE(calls[i].rfind("getpixel", 0), 0u) << "a read before the pattern was painted";
    }
}

} // namespace
} // namespace ca32k
