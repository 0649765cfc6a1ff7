// The screen's forms: a view with its stride, the owning copy, the widened colours and the
// files written from a view.
#include "platform/kit/rgb888.h"
#include "platform/kit/screen_copy.h"
#include "platform/kit/screen_files.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <png.h>
#include <unistd.h>

namespace ca32k {
namespace {

// The process id in the name keeps test processes running at the same time from writing over each
// other's files.
std::string temporary_path(const char* suffix) {
    return ::testing::TempDir() + "screen-" + std::to_string(getpid()) + suffix;
}

// Five bits a channel, red highest: 0x7C00 is full red, 0x03E0 full green, 0x001F full blue, and
// 0x0421 is level 1 in all three.
const std::vector<std::uint16_t> kPixels = {0x0000, 0x7FFF, 0x7C00, 0x03E0, 0x001F, 0x0421};
const FrameView kScreen{3, 2, 3, kPixels.data()};

// The same 2x2 screen with rows 3 values apart (the third of each row is not the screen's), and
// a copy of it.
const std::vector<std::uint16_t> kWide = {0x0001, 0x0002, 0x7FFF, 0x0003, 0x0004, 0x7FFF};
// Width 2 with stride 3 puts row 1 at index 3, so a reader that steps by the width would pick up
// the 0x7FFF at index 2.
const FrameView kWideScreen{2, 2, 3, kWide.data()};

TEST(ScreenCopy, TakesTheRowsOfAViewWhateverItsStride) {
    const ScreenCopy copy = copy_of(kWideScreen);
    EXPECT_EQ(copy.width, 2);
    EXPECT_EQ(copy.height, 2);
    EXPECT_EQ(copy.pixels, (std::vector<std::uint16_t>{1, 2, 3, 4}));
    EXPECT_EQ(copy.view().stride, 2);
    EXPECT_EQ(copy.view().row(1)[0], 3);
    ScreenCopy reused = copy_of(kScreen);
    // The target already holds a larger 3x2 screen, so the comparison below fails if its old size
    // or any of its six values survive.
    copy_screen(kWideScreen, reused);
    EXPECT_EQ(reused, copy) << "a copy made again is the new screen alone";
    EXPECT_EQ(raw_screen_bytes(kWideScreen), raw_screen_bytes(copy.view()));
}

TEST(ScreenColours, EachChannelIsWidenedAndBit15Ignored) {
    EXPECT_EQ(widen_channel(0), 0);
    EXPECT_EQ(widen_channel(1), 8);
    // The expected values fit 8v + v/4 in whole numbers: 16 gives 128 + 4 = 132, and 31 gives 248
    // + 7 = 255, so full stays full.
    EXPECT_EQ(widen_channel(16), 132);
    EXPECT_EQ(widen_channel(31), 255);
    EXPECT_EQ(rgb888(0x7C00), 0xFF0000u);
    EXPECT_EQ(rgb888(0x0421), 0x080808u);
    EXPECT_EQ(rgb888(0x8000 | 0x03E0), 0x00FF00u);
    const Rgb888 c = widen_colour(0x4210);
    EXPECT_EQ(c.red, 132);
    EXPECT_EQ(c.green, 132);
    EXPECT_EQ(c.blue, 132);
}

TEST(ScreenColours, TheOneNumberIsTheThreeWidenedChannelsForEveryValue) {
    // The counter is an int because a 16-bit one would wrap from 0xFFFF to 0 and the loop would
    // never end.
    for (int v = 0; v <= 0xFFFF; ++v) {
        const auto colour = static_cast<std::uint16_t>(v);
        const Rgb888 c = widen_colour(colour);
        ASSERT_EQ(rgb888(colour), std::uint32_t{c.red} << 16 | std::uint32_t{c.green} << 8 | c.blue)
            << std::hex << v;
    }
}

TEST(ScreenFiles, RawIsLittleEndianRowByRow) {
    // The low byte comes first: 0x7FFF is written as FF 7F, and 0x03E0 as E0 03.
    EXPECT_EQ(raw_screen_bytes(kScreen),
              (std::vector<unsigned char>{0x00, 0x00, 0xFF, 0x7F, 0x00, 0x7C, 0xE0, 0x03, 0x1F,
                                          0x00, 0x21, 0x04}));
}

TEST(ScreenFiles, PngWidensEachChannel) {
    const std::string path = temporary_path(".png");
    std::string error;
    ASSERT_TRUE(write_png_screen(path, kScreen, error)) << error;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str()));
    image.format = PNG_FORMAT_RGB;
    // PNG_IMAGE_SIZE works from the format, so the format has to be set first: 3 x 2 pixels of 3
    // bytes make 18.
    std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
    EXPECT_EQ(image.width, 3u);
    EXPECT_EQ(image.height, 2u);
    EXPECT_EQ(rgb, (std::vector<png_byte>{0, 0, 0, 255, 255, 255, 255, 0, 0, 0, 255, 0, 0, 0, 255,
                                          8, 8, 8}));
    std::remove(path.c_str());
}

TEST(ScreenFiles, AnUnwritablePathIsAnError) {
    std::string error;
    EXPECT_FALSE(write_png_screen("/nonexistent-dir/x.png", kScreen, error));
    EXPECT_NE(error.find("/nonexistent-dir/x.png"), std::string::npos);
}

} // namespace
} // namespace ca32k
