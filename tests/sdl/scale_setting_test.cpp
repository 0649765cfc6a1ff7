// CA32K_SCALE: its values, where each places the screen, and the window F11 leaves full screen
// for.
#include "platform/sdl/scale_setting.h"

#include <gtest/gtest.h>

namespace ca32k {
namespace {

using Kind = ScaleSetting::Kind;

// Unset and empty both give the default setting. Spelling is exact, with no other case, sign,
// space or suffix let through, and the last value is too long for any integer type, so it must be
// refused and not wrapped.
TEST(ScaleSetting, ReadsAutoIntegerFitAndWholeFactors) {
    struct Case {
        const char* value;
        std::optional<ScaleSetting> setting;
    };
    const Case cases[] = {
        {nullptr, ScaleSetting{}},
        {"", ScaleSetting{}},
        {"auto", ScaleSetting{Kind::automatic, 1}},
        {"integer", ScaleSetting{Kind::integer, 1}},
        {"fit", ScaleSetting{Kind::fit, 1}},
        {"1", ScaleSetting{Kind::factor, 1}},
        {"3", ScaleSetting{Kind::factor, 3}},
        {"64", ScaleSetting{Kind::factor, 64}},
        {"0", std::nullopt},
        {"65", std::nullopt},
        {"-2", std::nullopt},
        {"2.5", std::nullopt},
        {"2x", std::nullopt},
        {" 2", std::nullopt},
        {"Fit", std::nullopt},
        {"automatic", std::nullopt},
        {"99999999999999999999", std::nullopt},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(parse_scale_setting(c.value, error), c.setting)
            << (c.value != nullptr ? c.value : "unset");
        // Only refused values get here. The nullptr case has a setting, so c.value is never null
        // when the message is built from it.
        if (!c.setting) {
            EXPECT_EQ(error,
                      "CA32K_SCALE=" + std::string(c.value) +
                          " is not one of auto, integer, fit or a whole number from 1 to 64");
        }
    }
}

// Sizes round down and the rest is halved for the offset. Fitting 320x200 into 300x200 gives a
// height of 200 * 300 / 320 = 187, and (200 - 187) / 2 puts it at y = 6. An output with no width
// gives an empty place.
TEST(ScaleSetting, PlacesTheScreenCentred) {
    struct Case {
        ScaleSetting setting;
        int output_width, output_height, width, height;
        ScreenPlace place;
    };
    const ScaleSetting automatic{};
    const ScaleSetting integer{Kind::integer, 1};
    const ScaleSetting fit{Kind::fit, 1};
    const Case cases[] = {
        {automatic, 1920, 1080, 800, 600, {240, 0, 1440, 1080}},  // once would fill 56%
        {automatic, 1920, 1080, 320, 200, {160, 40, 1600, 1000}}, // five times fills 93%
        {integer, 1920, 1080, 800, 600, {560, 240, 800, 600}},    // once: 23% of the screen
        {fit, 1920, 1080, 800, 600, {240, 0, 1440, 1080}},        // the height decides
        {fit, 1000, 1080, 800, 600, {0, 165, 1000, 750}},         // the width decides
        {fit, 300, 200, 320, 200, {0, 6, 300, 187}},              // smaller than the screen
        {{Kind::factor, 2}, 1920, 1080, 320, 200, {640, 340, 640, 400}},
        {{Kind::factor, 9}, 1920, 1080, 320, 200, {160, 40, 1600, 1000}}, // 5 is what fits
        {{Kind::factor, 2}, 300, 200, 320, 200, {0, 6, 300, 187}},        // not even once
        {fit, 0, 1080, 320, 200, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(place_screen(c.setting, c.output_width, c.output_height, c.width, c.height),
                  c.place)
            << c.output_width << "x" << c.output_height << " for " << c.width << "x" << c.height;
    }
}

// The arguments are the usable area, what the window's frame adds to it, then the screen. The
// frame comes off first: 1050 - 60 leaves 990 rows, and 990 / 200 gives 4.
TEST(ScaleSetting, TheWindowWithItsFrameFitsTheUsableArea) {
    const ScaleSetting integer{Kind::integer, 1};
    // 320x200 in 1920x1050 usable: 5 times is 1000 high, too high with a frame of 60.
    EXPECT_EQ(window_scale(integer, 1920, 1050, 0, 0, 320, 200), 5);
    EXPECT_EQ(window_scale(integer, 1920, 1050, 2, 60, 320, 200), 4);
    // The frame leaves 798x570, less than one screen, yet the scale does not drop to 0.
    EXPECT_EQ(window_scale(integer, 800, 600, 2, 30, 800, 600), 1) << "at least once";
    EXPECT_EQ(window_scale({Kind::factor, 2}, 1920, 1050, 2, 30, 320, 200), 2);
    // A factor is an upper limit: 8 is asked for, but 1020 / 200 allows 5.
    EXPECT_EQ(window_scale({Kind::factor, 8}, 1920, 1050, 2, 30, 320, 200), 5);
    // Fit would fill 5.1 times the height, but a window takes whole multiples.
    EXPECT_EQ(window_scale({Kind::fit, 1}, 1920, 1050, 2, 30, 320, 200), 5);
    EXPECT_EQ(window_scale({}, 1920, 1050, 2, 30, 800, 600), 1) << "auto: a whole multiple too";
}

} // namespace
} // namespace ca32k
