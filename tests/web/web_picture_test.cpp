#include "platform/kit/brightness.h"
#include "platform/kit/rgb888.h"
#include "platform/web/web_picture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace ca32k {
namespace {

std::uint32_t expected_rgba(std::uint16_t value) {
    const Rgb888 c = widen_colour(value);
    return c.red | (std::uint32_t{c.green} << 8) | (std::uint32_t{c.blue} << 16) | 0xFF000000U;
}

// Every colour value, with bit 15 clear and set, in rows whose width is a whole number of
// vectors, one that is not (the last pixels one by one) and narrower than one vector; the rows
// lie `stride` apart, with values between them that must not show.
TEST(WebPicture, EveryValueIsWidenedExactlyOnRowsOfAnyWidth) {
    for (const int width : {1, 7, 8, 13, 320, 801}) {
        const int stride = width + 3;
        const int height = (2 * 32768 + width - 1) / width;
        std::vector<std::uint16_t> screen(static_cast<std::size_t>(stride) * height, 0x7FFF);
        for (int i = 0; i < width * height; ++i) {
            screen[static_cast<std::size_t>(i / width) * stride + i % width] =
                static_cast<std::uint16_t>(i);
        }
        const FrameView view{width, height, stride, screen.data()};
        std::vector<std::uint32_t> rgba(static_cast<std::size_t>(width) * height);
        widen_to_rgba(view, rgba.data());
        for (int i = 0; i < width * height; ++i) {
            ASSERT_EQ(rgba[i], expected_rgba(static_cast<std::uint16_t>(i)))
                << "width " << width << ", pixel " << i;
        }
    }
}

// At a brightness each channel is its level, in the canvas's byte order; at exact, the widening.
TEST(WebPicture, AtABrightnessEveryValueIsShownAtItsLevels) {
    constexpr int kWidth = 13; // rows of more than one vector and a rest
    const int stride = kWidth + 3;
    const int height = (65536 + kWidth - 1) / kWidth;
    std::vector<std::uint16_t> screen(static_cast<std::size_t>(stride) * height, 0x7FFF);
    for (int i = 0; i < kWidth * height; ++i) {
        screen[static_cast<std::size_t>(i / kWidth) * stride + i % kWidth] =
            static_cast<std::uint16_t>(i);
    }
    const FrameView view{kWidth, height, stride, screen.data()};
    std::vector<std::uint32_t> rgba(static_cast<std::size_t>(kWidth) * height);
    const ChannelLevels levels = brightness_levels(2);
    widen_to_rgba(view, levels, rgba.data());
    for (int i = 0; i < kWidth * height; ++i) {
        const auto v = static_cast<std::uint16_t>(i);
        const std::uint32_t expected = levels[v >> 10 & 31] |
                                       std::uint32_t{levels[v >> 5 & 31]} << 8 |
                                       std::uint32_t{levels[v & 31]} << 16 | 0xFF000000U;
        ASSERT_EQ(rgba[i], expected) << "pixel " << i;
    }
    widen_to_rgba(view, exact_levels(), rgba.data());
    for (int i = 0; i < kWidth * height; ++i) {
        ASSERT_EQ(rgba[i], expected_rgba(static_cast<std::uint16_t>(i))) << "exact, pixel " << i;
    }
}

} // namespace
} // namespace ca32k
