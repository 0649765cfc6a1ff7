#include "platform/screen_files.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <png.h>
#include <unistd.h>

namespace ca32k {
namespace {

std::string temporary_path(const char* suffix) {
    return ::testing::TempDir() + "screen-" + std::to_string(getpid()) + suffix;
}

const std::vector<std::uint16_t> kPixels = {0x0000, 0x7FFF, 0x7C00, 0x03E0, 0x001F, 0x0421};

TEST(ScreenFiles, RawIsLittleEndianRowByRow) {
    const std::string path = temporary_path(".raw");
    std::string error;
    ASSERT_TRUE(write_raw_screen(path, {3, 2, &kPixels}, error)) << error;
    std::ifstream in(path, std::ios::binary);
    const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in), {}};
    EXPECT_EQ(bytes, (std::vector<unsigned char>{0x00, 0x00, 0xFF, 0x7F, 0x00, 0x7C, 0xE0, 0x03,
                                                 0x1F, 0x00, 0x21, 0x04}));
    std::remove(path.c_str());
}

TEST(ScreenFiles, PngWidensEachChannel) {
    EXPECT_EQ(widen_channel(0), 0);
    EXPECT_EQ(widen_channel(1), 8);
    EXPECT_EQ(widen_channel(16), 132);
    EXPECT_EQ(widen_channel(31), 255);

    const std::string path = temporary_path(".png");
    std::string error;
    ASSERT_TRUE(write_png_screen(path, {3, 2, &kPixels}, error)) << error;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str()));
    image.format = PNG_FORMAT_RGB;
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
    EXPECT_FALSE(write_raw_screen("/nonexistent-dir/x.raw", {3, 2, &kPixels}, error));
    EXPECT_NE(error.find("/nonexistent-dir/x.raw"), std::string::npos);
    EXPECT_FALSE(write_png_screen("/nonexistent-dir/x.png", {3, 2, &kPixels}, error));
}

} // namespace
} // namespace ca32k
