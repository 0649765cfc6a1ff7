// The screen drawn into a 32-bit picture at its place: every output pixel the widened colour of
// the screen pixel its centre falls on, nothing written around the place.
#include "platform/kit/rgb888.h"
#include "platform/sdl/nearest_picture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace ca32k {
namespace {

constexpr std::uint32_t kUntouched = 0xDEADBEEF;

struct PictureCase {
    const char* name;
    int width; // of the screen
    int height;
    ScreenPlace place;
    int output_width;
    int output_height;
};

class NearestPictureTest : public ::testing::TestWithParam<PictureCase> {};

TEST_P(NearestPictureTest, EachPixelShowsTheScreenPixelItsCentreFallsOn) {
    const PictureCase& c = GetParam();
    // A screen of distinct colours in every channel, its rows 3 values apart from its width.
    const int stride = c.width + 3;
    std::vector<std::uint16_t> pixels(static_cast<std::size_t>(stride) * c.height, 0x7FFF);
    for (int y = 0; y < c.height; ++y) {
        for (int x = 0; x < c.width; ++x) {
            pixels[static_cast<std::size_t>(y) * stride + x] =
                static_cast<std::uint16_t>(0x8000 | (x * 7 + y * 3) << 10 | (y * 5) << 5 | x);
        }
    }
    const FrameView screen{c.width, c.height, stride, pixels.data()};
    const int pitch_pixels = c.output_width + 5; // rows padded, as a surface's may be
    std::vector<std::uint32_t> output(static_cast<std::size_t>(pitch_pixels) * c.output_height,
                                      kUntouched);
    NearestPicture picture;
    picture.set_place(c.width, c.height, c.place);
    picture.draw(screen, output.data(), pitch_pixels * 4);

    for (int y = 0; y < c.output_height; ++y) {
        for (int x = 0; x < pitch_pixels; ++x) {
            const std::uint32_t got = output[static_cast<std::size_t>(y) * pitch_pixels + x];
            const int px = x - c.place.x;
            const int py = y - c.place.y;
            if (px < 0 || py < 0 || px >= c.place.width || py >= c.place.height) {
                ASSERT_EQ(got, kUntouched) << "written outside the place at " << x << ", " << y;
                continue;
            }
            // The centre of output pixel px is at (px + 0.5) * width / place.width.
            const int sx = (2 * px + 1) * c.width / (2 * c.place.width);
            const int sy = (2 * py + 1) * c.height / (2 * c.place.height);
            ASSERT_EQ(got, rgb888(screen.row(sy)[sx])) << "at " << x << ", " << y;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Places, NearestPictureTest,
    ::testing::Values(PictureCase{"its_own_size", 5, 4, {0, 0, 5, 4}, 5, 4},
                      PictureCase{"its_own_size_centred", 5, 4, {2, 1, 5, 4}, 9, 6},
                      PictureCase{"three_times", 5, 4, {1, 2, 15, 12}, 17, 16},
                      PictureCase{"fit_two_and_a_half_times", 4, 2, {0, 1, 10, 5}, 10, 7},
                      PictureCase{"a_little_larger", 7, 5, {0, 0, 8, 6}, 8, 6},
                      PictureCase{"smaller", 9, 6, {1, 0, 4, 3}, 6, 3},
                      PictureCase{"wide_and_flat", 6, 3, {0, 0, 6, 1}, 6, 1}),
    [](const ::testing::TestParamInfo<PictureCase>& info) { return info.param.name; });

} // namespace
} // namespace ca32k
