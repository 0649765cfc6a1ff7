/*
 * Pins the numbers that srand and rand give and the way seed_screen spends them on the screen. The
 * Seeding tests run in a 320x200 mode that the fixture enters and leaves. The generator has one
 * shared state, so each test seeds it before drawing. Some tests then seed again and skip a known
 * count with draws, so that the next rand shows how many numbers seed_screen took.
 */
#include "automaton/random.h"
#include "automaton/seeding.h"
#include "support/headless_screen.h"

#include <gtest/gtest.h>

#include <vector>

namespace ca32k {
namespace {

std::vector<int> draws(int count) {
    std::vector<int> numbers;
    for (int i = 0; i < count; ++i) {
        numbers.push_back(rand());
    }
    return numbers;
}

const std::vector<int> kSeedOneSequence = {346, 130, 10982, 1090, 11656, 7117, 17595, 6415, 22948};

TEST(RandomSource, TheWorkedSequence) {
    srand(1);
    EXPECT_EQ(draws(9), kSeedOneSequence);
}

TEST(RandomSource, OnlyTheSeedsSixteenBitsCount) {
    // The low sixteen bits of -1 are 0xFFFF, which is 65535, and those of -5 are 0xFFFB, which is
    // 65531.
    srand(-1);
    const std::vector<int> minus_one = draws(20);
    srand(65535);
    EXPECT_EQ(draws(20), minus_one);
    srand(-5);
    const std::vector<int> minus_five = draws(5);
    srand(65531);
    EXPECT_EQ(draws(5), minus_five);
}

TEST(RandomSource, SeedZeroIsSeedOneOneDrawLate) {
    srand(0);
    std::vector<int> numbers = draws(10);
    EXPECT_EQ(numbers[0], 0);
    // Seed 0 gives one 0 and then goes on as seed 1 does, so ten draws less the first leave the
    // nine known ones.
    numbers.erase(numbers.begin());
    EXPECT_EQ(numbers, kSeedOneSequence);
}

TEST(RandomSource, NumbersStayIn15Bits) {
    srand(-32768);
    for (int i = 0; i < 100000; ++i) {
        const int n = rand();
        ASSERT_GE(n, 0);
        ASSERT_LE(n, 32767);
    }
}

class Seeding : public ::testing::Test {
  protected:
    void SetUp() override { testing::enter_mode(1); } // 320x200
    void TearDown() override { restorecrtmode(); }
};

TEST_F(Seeding, TheFirstCellsOfSeedOne) {
    srand(1);
    seed_screen(0, 0, 160, 100);
    // A cell draws red, green and blue in that order and keeps bits 9 to 13 of each number: 346,
    // 130 and 10982 give 0, 0 and 21, packed as 0x0015. The next three give 2, 22 and 13, which is
    // 0x0ACD.
    EXPECT_EQ(getpixel32k(0, 0), 0x0015);
    EXPECT_EQ(getpixel32k(1, 0), 0x0ACD);
}

TEST_F(Seeding, GreyTakesOneDrawACell) {
    grayscale = 1;
    srand(1);
    seed_screen(0, 0, 160, 100);
    EXPECT_EQ(getpixel32k(0, 0), 0);
    EXPECT_EQ(getpixel32k(1, 0), 0);
    // The third draw, 10982, gives level 21, and 21 * 1057 is 0x56B5, as 1057 is 1024 + 32 + 1.
    EXPECT_EQ(getpixel32k(2, 0), 0x56B5);
    for (const std::uint16_t pixel : testing::read_screen()) {
        ASSERT_EQ(pixel, (pixel & 31) * 1057) << "red, green and blue are equal";
    }
}

TEST_F(Seeding, DrawsThreeNumbersACellInColourAndOneInGrey) {
    srand(1);
    seed_screen(143, 89, 160, 100); // 18 x 12 cells
    const int after_colour = rand();
    srand(1);
    draws(18 * 12 * 3);
    EXPECT_EQ(after_colour, rand());

    grayscale = 1;
    srand(1);
    seed_screen(143, 89, 160, 100);
    const int after_grey = rand();
    srand(1);
    draws(18 * 12);
    EXPECT_EQ(after_grey, rand());
}

TEST_F(Seeding, AnEmptyWindowPaintsNothingAndDrawsNothing) {
    srand(1);
    seed_screen(10, 10, 9, 20);
    seed_screen(10, 10, 20, 9);
    // 346 is the first number of seed 1, so neither call drew one.
    EXPECT_EQ(rand(), 346);
    for (const std::uint16_t pixel : testing::read_screen()) {
        ASSERT_EQ(pixel, 0);
    }
}

TEST_F(Seeding, PaintsExactlyTheSymmetricRectangle) {
    srand(1);
    seed_screen(143, 89, 160, 100);
    int outside_lit = 0;
    for (int y = 0; y <= maxy; ++y) {
        for (int x = 0; x <= maxx; ++x) {
            const std::uint16_t pixel = getpixel32k(x, y);
            // The far edges mirror the window's start: 319 - 143 = 176 and 199 - 89 = 110.
            const bool inside = x >= 143 && x <= 176 && y >= 89 && y <= 110;
            if (!inside) {
                outside_lit += pixel != 0 ? 1 : 0;
                continue;
            }
            ASSERT_EQ(pixel, getpixel32k(maxx - x, y));
            ASSERT_EQ(pixel, getpixel32k(x, maxy - y));
        }
    }
    EXPECT_EQ(outside_lit, 0);
    for (int y = 89; y <= 110; ++y) {
        EXPECT_EQ(getpixel32k(159, y), getpixel32k(160, y)) << "the middle columns are equal";
    }
}

TEST_F(Seeding, TheMiddleColumnAndRowKeepTheLaterDraws) {
    // The cell drawn for column 159 is overwritten by column 160's mirror image: seeding a
    // window that ends at column 159 shows what was drawn there, and it is not what stays.
    srand(1);
    seed_screen(158, 100, 160, 100);
    const std::uint16_t kept = getpixel32k(159, 100);
    srand(1);
    seed_screen(158, 100, 159, 100);
    const std::uint16_t drawn_for_159 = getpixel32k(159, 100);
    srand(1);
    // Columns 158 and 159 use six numbers. The next three, 17595, 6415 and 22948, give 2, 12 and
    // 12, so 0x098C stays where 0x0ACD was drawn for column 159.
    draws(3 * 2);
    const int r = (rand() >> 9) & 31;
    const int g = (rand() >> 9) & 31;
    const int b = (rand() >> 9) & 31;
    EXPECT_EQ(kept, r * 1024 + g * 32 + b) << "column 160's colour";
    EXPECT_NE(kept, drawn_for_159);
}

} // namespace
} // namespace ca32k
