/*
 * Checks how 15-bit colours are taken apart and built, which colour setter affects pixels, and
 * where mirrored plotting writes. The codec tests work on plain numbers, while the others enter a
 * graphics mode, read pixels back and restore the text mode at the end.
 */
#include "display/colour.h"
#include "display/plot.h"
#include "support/headless_screen.h"

#include <gtest/gtest.h>

namespace ca32k {
namespace {

TEST(ColourCodec, TakesAValueApart) {
    struct Case {
        int colour;
        int r, g, b;
    };
    // Five bits each for red, green and blue, from the top down: 0x0ACD gives 2, 22 and 13. Bit 15
    // is ignored, so 0x8000 and -32768 are black.
    const Case cases[] = {
        {0x0000, 0, 0, 0}, {0x7FFF, 31, 31, 31}, {0x7C1F, 31, 0, 31}, {0x03E0, 0, 31, 0},
        {0x8000, 0, 0, 0}, {0xFFFF, 31, 31, 31}, {-1, 31, 31, 31},    {0x0ACD, 2, 22, 13},
        {0x8421, 1, 1, 1}, {-32768, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const RGB rgb = color2RGB(c.colour);
        EXPECT_EQ(rgb.r, c.r) << std::hex << c.colour;
        EXPECT_EQ(rgb.g, c.g) << std::hex << c.colour;
        EXPECT_EQ(rgb.b, c.b) << std::hex << c.colour;
    }
}

TEST(ColourCodec, BuildsValuesModulo32) {
    // A component of 32 wraps to 0 instead of spilling into its neighbour, so the blue 32 leaves
    // 0x7FE0, full red and green.
    EXPECT_EQ(make_colour(31, 31, 32), 0x7FE0);
    EXPECT_EQ(make_colour(1, 2, 3), 0x0443);
    EXPECT_EQ(make_colour(32, 32, 32), 0);
}

TEST(ColourCodec, SettersReturnTheirArgumentAndPixelsGetItsLow15Bits) {
    testing::enter_mode(1);
    for (const int colour : {0, 0x7FFF, 0x8000, 0xFFFF, -1, 0x1234, 0x9234}) {
        EXPECT_EQ(realcolor(colour), colour);
        // The colour argument is 0 on purpose: the pixel must take the colour given to realcolor,
        // cut to 15 bits, so 0x9234 reads back as 0x1234.
        putpixel(3, 4, 0);
        EXPECT_EQ(getpixel32k(3, 4), colour & 0x7FFF) << std::hex << colour;
        EXPECT_EQ(realdrawcolor(colour), colour);
        EXPECT_EQ(realfillcolor(colour), colour);
    }
    realcolor(0x1234);
    realdrawcolor(0x7FFF);
    realfillcolor(0x7FFF);
    putpixel(3, 4, 0);
    EXPECT_EQ(getpixel32k(3, 4), 0x1234) << "the drawing and fill colours leave pixels alone";
    restorecrtmode();
}

struct Point {
    int x, y;
};

TEST(MirroredPlotting, WritesThePointAndItsThreeMirrorImages) {
    testing::enter_mode(2); // 640x480
    struct Case {
        Point at;
        Point expected[4];
    };
    const Case cases[] = {
        {{10, 20}, {{10, 20}, {629, 20}, {10, 459}, {629, 459}}},
        {{0, 0}, {{0, 0}, {639, 0}, {0, 479}, {639, 479}}},
        {{319, 239}, {{319, 239}, {320, 239}, {319, 240}, {320, 240}}},
    };
    // Starts at 1 because the count below takes 0 as unlit, and changes with each case so that
    // pixels from an earlier one cannot pass.
    int colour = 1;
    for (const Case& c : cases) {
        plot4(c.at.x, c.at.y, colour);
        for (const Point& p : c.expected) {
            EXPECT_EQ(getpixel32k(p.x, p.y), colour) << p.x << "," << p.y;
        }
        ++colour;
    }
    int lit = 0;
    for (const std::uint16_t pixel : testing::read_screen()) {
        lit += pixel != 0 ? 1 : 0;
    }
    // Three cases of four distinct points each, with no point shared between cases.
    EXPECT_EQ(lit, 12) << "nothing else is written";
    restorecrtmode();
}

} // namespace
} // namespace ca32k
