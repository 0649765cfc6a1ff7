// The display's brightness: CA32K_BRIGHTNESS's forms, the levels each brightness shows a
// channel's 32 values at, and the pixels made from them.
#include "platform/kit/brightness.h"
#include "platform/kit/rgb888.h"
#include "support/read_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace ca32k {
namespace {

// The texts every reader of a brightness takes and refuses alike
// (tests/support/brightness_texts.txt).
TEST(BrightnessSetting, TakesAndRefusesTheTextsOfItsGrammar) {
    std::istringstream lines(
        testing::read_file(CA32K_SOURCE_DIR "/tests/support/brightness_texts.txt"));
    int texts = 0;
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string verdict;
        std::string text;
        double value = 0;
        words >> verdict >> text >> value;
        if (verdict != "take" && verdict != "refuse") {
            continue; // a comment
        }
        text = text == "''" ? "" : text;
        ++texts;
        const std::optional<double> brightness = parse_brightness(text);
        if (verdict == "refuse") {
            EXPECT_FALSE(brightness.has_value()) << "'" << text << "'";
            continue;
        }
        ASSERT_TRUE(brightness.has_value()) << text;
        EXPECT_DOUBLE_EQ(*brightness, value) << text;
    }
    EXPECT_GE(texts, 30);
}

TEST(BrightnessSetting, TheErrorLineNamesTheVariableAndWhatItTakes) {
    EXPECT_EQ(brightness_error("9"),
              "CA32K_BRIGHTNESS=9 is not one of exact or a number from 1 to 4");
}

TEST(BrightnessSetting, ReadFromTheEnvironment) {
    struct Case {
        std::optional<std::string> value; // nullopt: unset
        std::optional<ChannelLevels> levels;
    };
    const Case cases[] = {{std::nullopt, exact_levels()},
                          {"", exact_levels()},
                          {"exact", exact_levels()},
                          {"3", brightness_levels(3)},
                          {"4.5", std::nullopt}};
    for (const Case& c : cases) {
        if (c.value) {
            setenv("CA32K_BRIGHTNESS", c.value->c_str(), 1);
        } else {
            unsetenv("CA32K_BRIGHTNESS");
        }
        std::string error;
        EXPECT_EQ(brightness_setting(error), c.levels) << c.value.value_or("(unset)");
        EXPECT_EQ(error, c.levels ? "" : brightness_error(*c.value));
    }
    unsetenv("CA32K_BRIGHTNESS");
}

// Exact is the widening itself, so that the default shows what it always did.
TEST(BrightnessLevels, ExactIsTheWidening) {
    for (int v = 0; v < 32; ++v) {
        EXPECT_EQ(exact_levels()[static_cast<std::size_t>(v)], widen_channel(v)) << v;
    }
    EXPECT_EQ(brightness_levels(1), exact_levels());
}

// At every brightness black stays black, the brightest stays 255, and each level is brighter
// than the one below it (none merges with its neighbour) and no darker than the exact one.
TEST(BrightnessLevels, KeepTheEndsAndEveryLevelDistinctAtEveryBrightness) {
    for (int hundredths = 100; hundredths <= 400; ++hundredths) {
        const double brightness = hundredths / 100.0;
        const ChannelLevels levels = brightness_levels(brightness);
        EXPECT_EQ(levels[0], 0) << brightness;
        EXPECT_EQ(levels[31], 255) << brightness;
        for (std::size_t v = 1; v < 32; ++v) {
            ASSERT_GT(levels[v], levels[v - 1]) << "level " << v << " at " << brightness;
            ASSERT_GE(levels[v], exact_levels()[v]) << "level " << v << " at " << brightness;
        }
    }
}

// The dark levels are about `brightness` times as bright; the bright ones are lifted far less.
TEST(BrightnessLevels, TheDarkLevelsAreLiftedMost) {
    const ChannelLevels two = brightness_levels(2);
    const ChannelLevels four = brightness_levels(4);
    EXPECT_EQ(two[1], 16);  // 8 at exact
    EXPECT_EQ(four[1], 29); // 8 · 4 / (1 + 3 · 8/255)
    EXPECT_EQ(two[16], 174);
    EXPECT_EQ(four[30], 253); // 247 at exact
    EXPECT_EQ(four[29], 251);
}

TEST(PixelLevels, PutEachChannelAtItsPlace) {
    const ChannelLevels levels = brightness_levels(3);
    const PixelLevels xrgb(levels, 16, 8, 0);
    const PixelLevels rgba(levels, 0, 8, 16, 0xFF000000U);
    for (int value = 0; value < 65536; ++value) {
        const auto colour = static_cast<std::uint16_t>(value);
        const std::uint32_t r = levels[colour >> 10 & 31];
        const std::uint32_t g = levels[colour >> 5 & 31];
        const std::uint32_t b = levels[colour & 31];
        ASSERT_EQ(xrgb(colour), r << 16 | g << 8 | b) << value;
        ASSERT_EQ(rgba(colour), r | g << 8 | b << 16 | 0xFF000000U) << value;
        // A pixel already widened, shown at the levels, is the same.
        ASSERT_EQ(rgb_at_levels(levels, rgb888(colour)), xrgb(colour)) << value;
    }
}

TEST(ShowAtLevels, MapsWidenedPixelsAndLeavesThemAtExact) {
    std::vector<std::uint32_t> pixels;
    for (int value = 0; value < 32768; value += 7) {
        pixels.push_back(rgb888(static_cast<std::uint16_t>(value)));
    }
    const std::vector<std::uint32_t> widened = pixels;
    show_at_levels(exact_levels(), pixels.data(), pixels.size());
    EXPECT_EQ(pixels, widened);
    const ChannelLevels levels = brightness_levels(2.5);
    show_at_levels(levels, pixels.data(), pixels.size());
    const PixelLevels shown(levels, 16, 8, 0);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        ASSERT_EQ(pixels[i], shown(static_cast<std::uint16_t>(i * 7))) << i;
    }
}

} // namespace
} // namespace ca32k
