/*
 * Paints pixels on a headless screen and checks how fill_filter copies the 3 by 3 block around a
 * point into the nine cells of a FILTER. Cells run left to right, from the row below the point to
 * the row above; y grows downwards, so the first row is y + 1.
 */
#include "automaton/filter.h"
#include "support/headless_screen.h"

#include <gtest/gtest.h>

namespace ca32k {
namespace {

class Neighbourhood : public ::testing::Test {
  protected:
    void SetUp() override { testing::enter_mode(1); }
    void TearDown() override { restorecrtmode(); }
};

TEST_F(Neighbourhood, CellsComeFromBelowFirstAndAboveLast) {
    // Nine different colours around (50, 60), numbered by position.
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            // The high byte gives the row and the low byte the column, both from 1 to 3, so each
            // colour identifies its position.
            testing::set_pixel(50 + dx, 60 + dy, 0x0100 * (dy + 2) + (dx + 2));
        }
    }
    FILTER filter{};
    fill_filter(50, 60, &filter);
    for (int k = 0; k < 9; ++k) {
        // Cell 5, for example, has dx = 1 and dy = 0: the pixel (51, 60), painted 0x0203.
        const int dx = k % 3 - 1;
        const int dy = 1 - k / 3;
        EXPECT_EQ(filter.pixel[k].color, 0x0100 * (dy + 2) + (dx + 2)) << "cell " << k;
    }
    EXPECT_EQ(filter.pixel[0].color, 0x0301) << "below left";
    EXPECT_EQ(filter.pixel[8].color, 0x0103) << "above right";
}

TEST_F(Neighbourhood, StoresTheFullColour) {
    testing::set_pixel(5, 5, 0x7C1F);
    FILTER filter{};
    fill_filter(5, 5, &filter);
    EXPECT_EQ(filter.pixel[4].color, 0x7C1F);
}

TEST_F(Neighbourhood, ReadsOffTheScreenGiveDark) {
    // Both corner blocks are fully lit, so a dark cell can only come from a read off the screen.
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 3; ++x) {
            testing::set_pixel(x, y, 0x7FFF);
            testing::set_pixel(maxx - x, maxy - y, 0x7FFF);
        }
    }
    FILTER filter{};
    fill_filter(0, 0, &filter);
    // Cells 0, 3 and 6 fall at x = -1, and cells 6 to 8 at y = -1.
    const unsigned top_left[9] = {0, 0x7FFF, 0x7FFF, 0, 0x7FFF, 0x7FFF, 0, 0, 0};
    for (int k = 0; k < 9; ++k) {
        EXPECT_EQ(filter.pixel[k].color, top_left[k]) << "cell " << k;
    }
    fill_filter(maxx, maxy, &filter);
    const unsigned bottom_right[9] = {0, 0, 0, 0x7FFF, 0x7FFF, 0, 0x7FFF, 0x7FFF, 0};
    for (int k = 0; k < 9; ++k) {
        EXPECT_EQ(filter.pixel[k].color, bottom_right[k]) << "cell " << k;
    }
}

TEST_F(Neighbourhood, LeavesTheOtherFieldsAloneAndRepeats) {
    FILTER filter{};
    for (int k = 0; k < 9; ++k) {
        // 0xDEAD has bit 15 set, which no 15-bit colour has, so a cell that was not refilled is
        // noticed.
        filter.pixel[k] = {static_cast<std::int16_t>(k), static_cast<std::int16_t>(-k), 0xDEAD,
                           static_cast<signed char>(k + 1)};
    }
    testing::set_pixel(10, 10, 0x1234);
    fill_filter(10, 11, &filter);
    FILTER again = filter;
    fill_filter(10, 11, &again);
    for (int k = 0; k < 9; ++k) {
        EXPECT_EQ(filter.pixel[k].x, k);
        EXPECT_EQ(filter.pixel[k].y, -k);
        EXPECT_EQ(filter.pixel[k].islit, k + 1);
        EXPECT_NE(filter.pixel[k].color, 0xDEAD);
        EXPECT_EQ(again.pixel[k].color, filter.pixel[k].color);
    }
    EXPECT_EQ(filter.pixel[7].color, 0x1234) << "(10, 10) lies above (10, 11)";
}

} // namespace
} // namespace ca32k
