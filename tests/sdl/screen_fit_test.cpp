// Where the screen goes in the window: the largest whole scale, else the largest scale that
// keeps its shape, centred.
#include "platform/sdl/screen_fit.h"

#include <gtest/gtest.h>

namespace ca32k {
namespace {

TEST(FitScreen, WholeScalesWhenTheyFitElseTheShapeIsKept) {
    struct Case {
        int output_width, output_height, width, height;
        ScreenPlace place;
    };
    const Case cases[] = {
        {640, 400, 320, 200, {0, 0, 640, 400}},        // exactly twice
        {800, 600, 320, 200, {80, 100, 640, 400}},     // twice, black around
        {1920, 1080, 320, 200, {160, 40, 1600, 1000}}, // five times: six is too tall
        {1920, 1080, 800, 600, {560, 240, 800, 600}},  // once
        {300, 200, 320, 200, {0, 6, 300, 187}},        // too narrow: the width decides
        {320, 150, 320, 200, {40, 0, 240, 150}},       // too low: the height decides
        {0, 600, 320, 200, {}},                        // no output yet
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fit_screen(c.output_width, c.output_height, c.width, c.height), c.place)
            << c.output_width << "x" << c.output_height << " for " << c.width << "x" << c.height;
    }
}

TEST(FillScreen, AWholeScaleWhereItFillsThreeQuartersOfWhatTheShapeCanFillElseTheShape) {
    struct Case {
        int output_width, output_height, width, height;
        ScreenPlace place;
    };
    const Case cases[] = {
        {1920, 1080, 800, 600, {240, 0, 1440, 1080}},  // once fills 56% of the height
        {1280, 800, 640, 480, {107, 0, 1066, 800}},    // once fills 60%
        {1920, 1080, 640, 480, {320, 60, 1280, 960}},  // twice fills 89%
        {1920, 1080, 320, 200, {160, 40, 1600, 1000}}, // five times, 93%
        {1280, 800, 320, 200, {0, 0, 1280, 800}},      // four times, all of it
        {1024, 768, 800, 600, {112, 84, 800, 600}},    // once, 78%
        {800, 600, 320, 200, {80, 100, 640, 400}},     // twice, 80% of fit's 800 columns
        {400, 400, 300, 300, {50, 50, 300, 300}},      // exactly three quarters
        {400, 400, 299, 299, {0, 0, 400, 400}},        // just below
        {300, 200, 320, 200, {0, 6, 300, 187}},        // smaller than the screen
        {0, 600, 320, 200, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fill_screen(c.output_width, c.output_height, c.width, c.height), c.place)
            << c.output_width << "x" << c.output_height << " for " << c.width << "x" << c.height;
    }
}

TEST(FitScreen, TheWindowsWholeScaleIsAtLeastOne) {
    EXPECT_EQ(whole_scale_within(1920, 1012, 320, 200), 5);
    EXPECT_EQ(whole_scale_within(800, 563, 320, 200), 2);
    EXPECT_EQ(whole_scale_within(640, 480, 800, 600), 1);
}

} // namespace
} // namespace ca32k
