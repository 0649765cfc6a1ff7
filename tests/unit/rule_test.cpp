/*
 * Checks apply_rules on single 3x3 neighbourhoods, with no screen involved. The helper next loads
 * nine colours and the two global settings, runs the rule once and hands back the centre. A table
 * covers whole colours in both renderings, a second test walks one channel through its ages and
 * neighbour counts, and a third covers the upper limit.
 */
#include "automaton/rule.h"
#include "system/globals.h"

#include <gtest/gtest.h>

#include <array>

namespace ca32k {
namespace {

// Cells 0-8 with cell 4 the centre; returns the centre's new colour.
std::uint16_t next(const std::array<unsigned, 9>& cells, int grey = 0, int limit = 32767) {
    FILTER filter{};
    for (int k = 0; k < 9; ++k) {
        filter.pixel[k].color = static_cast<std::uint16_t>(cells[k]);
    }
    // The rule reads these two globals, so both are set on each call and no case inherits the last
    // one's rendering or limit.
    grayscale = static_cast<std::int16_t>(grey);
    maxcolors = static_cast<std::int16_t>(limit);
    apply_rules(&filter);
    for (int k = 0; k < 9; ++k) {
        if (k != kCentreCell) {
            EXPECT_EQ(filter.pixel[k].color, cells[k]) << "only the centre is written";
        }
    }
    return filter.pixel[kCentreCell].color;
}

// One neighbourhood with the centre expected from it in colour and in grey.
struct RuleCase {
    const char* what;
    std::array<unsigned, 9> cells;
    std::uint16_t colour;
    std::uint16_t grey;
};

TEST(ChannelRule, Cases) {
    const RuleCase cases[] = {
        {"worked example",
         {0x0400, 0x0860, 0x0007, 0x0000, 0x7C05, 0x0081, 0x0000, 0x0009, 0x0000},
         0x0026,
         0x35AD},
        {"grey example", {0x0421, 0x0421, 0x0421, 0, 0x294A, 0, 0, 0, 0}, 0x2D6B, 0x2D6B},
        {"lonely centre dies", {0, 0, 0, 0, 0x7FFF, 0, 0, 0, 0}, 0x0000, 0x0000},
        {"birth on two", {0x1400, 0, 0, 0, 0, 0x4400, 0, 0, 0}, 0x0400, 0x0000},
        {"birth on three", {0x0421, 0, 0x0421, 0, 0, 0, 0, 0x0421, 0}, 0x0421, 0x0421},
        {"overcrowding", {0x7FFF, 0x7FFF, 0, 0x7FFF, 0x2529, 0, 0, 0x7FFF, 0}, 0x0000, 0x0000},
        {"channels counted apart", {0x001F, 0x001F, 0x001F, 0, 0x1084, 0, 0, 0, 0}, 0x0005, 0x0421},
        {"age wraps", {0x7FFF, 0, 0, 0, 0x7FFF, 0, 0, 0, 0x7FFF}, 0x0000, 0x0000},
        {"bit 15 ignored",
         {0xFFFF, 0x8000, 0x8000, 0x8000, 0x8000, 0xFFFF, 0x8000, 0x8000, 0x8000},
         0x0421,
         0x0421},
        {"all lit", {0x7FFF, 0x7FFF, 0x7FFF, 0x7FFF, 0x7FFF, 0x7FFF, 0x7FFF, 0x7FFF, 0x7FFF}, 0, 0},
        {"four darken", {0x0001, 0x0001, 0x0001, 0x0001, 0x0005, 0, 0, 0, 0}, 0x0000, 0x0000},
        {"grey average truncates", {0x7FFF, 0x7FFF, 0, 0, 0x7C01, 0, 0, 0, 0}, 0x0022, 0x2D6B},
    };
    for (const RuleCase& c : cases) {
        // In the worked example red has 2 lit neighbours, green 2 and blue 3, so 31, 0 and 5 age
        // to 32, 1 and 6. Colour wraps 32 to 0 and packs 0x0026. Grey averages before wrapping: 39
        // / 3 = 13, and 13 * 1057 is 0x35AD.
        EXPECT_EQ(next(c.cells, 0), c.colour) << c.what << " (colour)";
        EXPECT_EQ(next(c.cells, 1), c.grey) << c.what << " (grey)";
    }
}

TEST(ChannelRule, OneChannelTransitionTable) {
    // Blue alone: the centre's blue age before, the number of lit neighbours, the age after.
    for (int lit = 0; lit <= 8; ++lit) {
        for (const int age : {0, 1, 15, 30, 31}) {
            std::array<unsigned, 9> cells{};
            cells[4] = static_cast<unsigned>(age);
            // Lights the first cells in order and steps over the centre: for five lit these are
            // cells 0 to 3 and 5.
            for (int k = 0, placed = 0; k < 9 && placed < lit; ++k) {
                if (k != kCentreCell) {
                    cells[k] = 0x0001;
                    ++placed;
                }
            }
            // Age 31 goes to 32 and wraps to 0, so the oldest cell turns dark even with 2 or 3 lit
            // neighbours.
            const int expected = (lit == 2 || lit == 3) ? (age + 1) & 31 : 0;
            EXPECT_EQ(next(cells), expected) << lit << " lit, age " << age;
        }
    }
}

TEST(ChannelRule, TheLimitAppliesToThePackedValue) {
    const std::array<unsigned, 9> worked = {0x0400, 0x0860, 0x0007, 0x0000, 0x7C05,
                                            0x0081, 0x0000, 0x0009, 0x0000};
    // The grey result 0x35AD is above 255 and is cut to 0x00FF as one number, which leaves blue 31
    // and green 7, no longer a grey. The colour result 0x0026 is below the limit and stays.
    EXPECT_EQ(next(worked, 1, 255), 0x00FF);
    EXPECT_EQ(next(worked, 0, 255), 0x0026);
}

} // namespace
} // namespace ca32k
