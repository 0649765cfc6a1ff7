/*
 * Tests starting graphics mode, its errors, and pixel reads and writes on a headless device. The
 * start helper carries most of the tests: it sets what detect will answer, chooses the device,
 * installs the driver, registers its image unless told not to, calls initgraph and returns
 * graphresult. The driver, the result code and the screen are process-wide state, so a test that
 * needs a mode starts it itself rather than rely on what an earlier one left.
 */
#include "display/graphics_layer.h"
#include "platform/headless/headless_device.h"
#include "platform/pc/run.h"
#include "support/headless_screen.h"

#include <gtest/gtest.h>

#include <string>

namespace ca32k {
namespace {

// The run initgraph opens the device of: the headless device, or none.
void use_device(DeviceOpener device) {
    RunSetup run;
    run.device = device;
    set_run(run);
}

// detect takes no arguments, so its answer and its call count pass through these.
int detected_mode = 0;
int detect_calls = 0;
int detect() {
    ++detect_calls;
    return detected_mode;
}

// Starts graphics mode the way the system does, with the given detect answer.
int start(int mode_from_detect, bool register_image = true) {
    detected_mode = mode_from_detect;
    detect_calls = 0;
    use_device(open_headless_device);
    installuserdriver("Svga32k", detect);
    // Without the image initgraph ends in grFileNotFound, even if an earlier start registered it:
    // installing the driver again has to drop that binding.
    if (register_image) {
        registerfarbgidriver(Svga32k_fdriver);
    }
    std::int16_t driver = 0;
    std::int16_t mode = 0;
    initgraph(&driver, &mode, "");
    // Reading the result also clears it, so the code is available only from this return value.
    return graphresult();
}

TEST(GraphicsKernel, DriverModesHaveTheirSizes) {
    const int expected[][3] = {
        {0, 319, 199}, {1, 639, 349}, {2, 639, 399}, {3, 639, 479}, {4, 799, 599}};
    for (const auto& [mode, max_x, max_y] : expected) {
        // Modes are entered one after another with no restorecrtmode between, so each start must
        // replace the size of the last.
        ASSERT_EQ(start(mode), grOk) << mode;
        EXPECT_EQ(detect_calls, 1);
        EXPECT_EQ(getmaxx(), max_x);
        EXPECT_EQ(getmaxy(), max_y);
        EXPECT_EQ(getmaxcolor(), 32767);
        EXPECT_TRUE(in_graphics_mode());
    }
    restorecrtmode();
    EXPECT_FALSE(in_graphics_mode());
}

TEST(GraphicsKernel, StartFailures) {
    // 5 is one past the last mode, 4; the answer -1 below means no hardware was found.
    EXPECT_EQ(start(5), grInvalidMode);
    EXPECT_FALSE(in_graphics_mode());
    EXPECT_EQ(start(-1), grNotDetected);
    EXPECT_EQ(start(0, /*register_image=*/false), grFileNotFound);
    EXPECT_STREQ(grapherrormsg(grFileNotFound), "Device driver file not found (Svga32k.BGI)");
    EXPECT_EQ(graphresult(), grOk) << "reading the result clears it";
}

TEST(GraphicsKernel, TheImageBindsToTheNameWithCaseIgnored) {
    installuserdriver("SVGA32K", detect);
    EXPECT_GE(registerfarbgidriver(Svga32k_fdriver), 0);
    const unsigned char not_an_image[] = "something else";
    installuserdriver("Svga32k", detect);
    EXPECT_LT(registerfarbgidriver(not_an_image), 0);
    // Clears an error the refused registration may have left, so that it does not reach a later
    // test.
    graphresult();
}

TEST(GraphicsKernel, NoDeviceMeansNoHardware) {
    use_device(nullptr);
    installuserdriver("Svga32k", detect);
    registerfarbgidriver(Svga32k_fdriver);
    std::int16_t driver = 0;
    std::int16_t mode = 0;
    initgraph(&driver, &mode, "");
    EXPECT_EQ(graphresult(), grNotDetected);
    EXPECT_STREQ(grapherrormsg(grNotDetected), "Graphics hardware not detected");
}

TEST(GraphicsKernel, ErrorMessages) {
    // Codes without a text of their own print as unsigned 16-bit numbers: -15 gives 65536 - 15 =
    // 65521, while 7 stays 7. The text for -4 includes the name of the installed driver, hence the
    // install before the loop.
    const std::pair<int, const char*> cases[] = {
        {0, "No error"},
        {-1, "(BGI) graphics not installed"},
        {-2, "Graphics hardware not detected"},
        {-4, "Invalid device driver file (Svga32k.BGI)"},
        {-5, "Not enough memory to load driver"},
        {-6, "Out of memory in scan fill"},
        {-7, "Out of memory in flood fill"},
        {-8, "Font file not found ()"},
        {-9, "Not enough memory to load font"},
        {-10, "Invalid graphics mode for selected driver"},
        {-11, "Graphics error"},
        {-12, "Graphics I/O error"},
        {-13, "Invalid font file ()"},
        {-14, "Invalid font number"},
        {-15, "Graphics error (65521)"},
        {-16, "Invalid Printer Initialize"},
        {-17, "Printer Module Not Linked"},
        {-18, "Invalid File Version Number"},
        {-19, "Graphics error (65517)"},
        {7, "Graphics error (7)"},
    };
    installuserdriver("Svga32k", detect);
    for (const auto& [code, text] : cases) {
        EXPECT_EQ(std::string(grapherrormsg(code)), text) << code;
    }
}

TEST(GraphicsKernel, TheScreenStartsDarkEvenAfterAnEarlierRun) {
    ASSERT_EQ(start(0), grOk);
    testing::set_pixel(10, 10, 0x7FFF);
    // Mode 4 is entered without leaving mode 0, so the start itself must clear the white pixel.
    ASSERT_EQ(start(4), grOk);
    for (const std::uint16_t pixel : testing::read_screen()) {
        ASSERT_EQ(pixel, 0);
    }
}

TEST(GraphicsKernel, PixelWritesUseTheColourOfRegister1026) {
    ASSERT_EQ(start(0), grOk);
    setrgbpalette(kPixelColourRegister, 31, 0, 31);
    putpixel(5, 6, 0x12); // the colour argument does not choose the colour
    // 31 << 10 | 0 << 5 | 31 is 0x7C1F, whose low byte is 0x1F.
    EXPECT_EQ(getpixel32k(5, 6), 0x7C1F);
    EXPECT_EQ(getpixel(5, 6), 0x1Fu) << "the classic read gives the low 8 bits";
    setrgbpalette(kDrawColourRegister, 1, 2, 3);
    setrgbpalette(kFillColourRegister, 4, 5, 6);
    putpixel(7, 6, 0);
    EXPECT_EQ(getpixel32k(7, 6), 0x7C1F) << "the drawing and fill colours are not the pixel colour";
}

TEST(GraphicsKernel, OffTheScreenReadsGiveDarkAndWritesAreDropped) {
    ASSERT_EQ(start(0), grOk);
    setrgbpalette(kPixelColourRegister, 31, 31, 31);
    const int outside[][2] = {{-1, 0},    {0, -1},   {320, 0},      {0, 200},    {-1, -1},
                              {320, 200}, {-5, 100}, {100, 100000}, {-32768, 5}, {32767, 32767}};
    for (const auto& [x, y] : outside) {
        putpixel(x, y, 0);
        EXPECT_EQ(getpixel32k(x, y), 0) << x << "," << y;
    }
    // The whole screen is checked because a write past the end of a 320-pixel row could land on
    // the next one: 320,0 would show up at 0,1.
    for (const std::uint16_t pixel : testing::read_screen()) {
        ASSERT_EQ(pixel, 0);
    }
}

TEST(GraphicsKernel, ASecondStartInTheSameProcessWorks) {
    ASSERT_EQ(start(3), grOk);
    restorecrtmode();
    ASSERT_EQ(start(0), grOk);
    EXPECT_EQ(getmaxx(), 319);
    restorecrtmode();
}

} // namespace
} // namespace ca32k
