// The sweep guard. Each case runs a fixed scenario and compares a checksum of the screen it
// ends with against a value recorded from the straightforward sweep (one fill_filter,
// apply_rules and plot4 a cell through the range-tested kernel calls). Any change that alters
// a single pixel, in any screen, rendering or window, changes a checksum.
#include "automaton/filter.h"
#include "automaton/random.h"
#include "automaton/seeding.h"
#include "automaton/sweep.h"
#include "platform/kit/keycodes.h"
#include "platform/pc/graphics.h"
#include "platform/pc/keyboard.h"
#include "run/headless_run.h"
#include "support/headless_screen.h"
#include "system/globals.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

namespace ca32k {
namespace {

// FNV-1a, 64 bits, over the extent and then each pixel as two little-endian bytes.
class Fnv1a64 {
  public:
    void add_byte(std::uint8_t byte) {
        hash_ ^= byte;
        hash_ *= 0x100000001B3ULL;
    }
    void add_u16(std::uint16_t value) {
        add_byte(static_cast<std::uint8_t>(value & 0xFF));
        add_byte(static_cast<std::uint8_t>(value >> 8));
    }
    std::uint64_t value() const { return hash_; }

  private:
    std::uint64_t hash_ = 0xCBF29CE484222325ULL;
};

std::uint64_t screen_checksum(int width, int height, const std::vector<std::uint16_t>& pixels) {
    Fnv1a64 hash;
    hash.add_u16(static_cast<std::uint16_t>(width));
    hash.add_u16(static_cast<std::uint16_t>(height));
    for (const std::uint16_t pixel : pixels) {
        hash.add_u16(pixel);
    }
    return hash.value();
}

std::string hex(std::uint64_t value) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%016llX", static_cast<unsigned long long>(value));
    return text;
}

std::uint16_t key(char character) {
    return *ascii_keystroke(character);
}

// --- Whole runs of the system -----------------------------------------------------------------

struct RunCase {
    const char* name;
    std::vector<std::string> arguments;
    std::uint64_t generations;
    std::multimap<std::uint64_t, std::uint16_t> keys;
    std::uint64_t checksum; // of the final screen
};

// Cases print as their names, not as their bytes.
void PrintTo(const RunCase& scenario, std::ostream* out) {
    *out << scenario.name;
}

class GuardRun : public ::testing::TestWithParam<RunCase> {};

TEST_P(GuardRun, FinalScreenKeepsItsChecksum) {
    const RunCase& scenario = GetParam();
    HeadlessRun run;
    run.arguments = scenario.arguments;
    run.generations = scenario.generations;
    run.keys = scenario.keys;
    const HeadlessResult result = run_headless(run);
    ASSERT_TRUE(result.stopped);
    EXPECT_EQ(result.sweeps, scenario.generations);
    EXPECT_EQ(hex(screen_checksum(result.screen.width, result.screen.height, result.screen.pixels)),
              hex(scenario.checksum));
}

// Keys fall on sweeps of different patterns; g and G switch the rendering, so later patterns
// depend on every earlier key.
const RunCase kRunCases[] = {
    {"Small_Colour_WholeScreen",
     {"/V1"},
     60,
     {{20, key('x')}, {35, key('g')}, {50, key('G')}},
     0xF290A54DBD357DE2ULL},
    {"Small_Grey_HalfWindow",
     {"/V1", "/R-5", "/W0.5", "/G"},
     80,
     {{10, keys::kHome}, {30, key('g')}, {50, 0x0000}, {65, key('G')}},
     0x5D73D05B6D46B12AULL},
    {"Small_Colour_LargestFactor_SeedZero",
     {"/V1", "/R0", "/W0.9"},
     200,
     {{50, key('a')}, {100, key('g')}, {150, key(' ')}},
     0x71E0D56B3E0ED2C2ULL},
    {"Medium_Colour_WholeScreen",
     {"/V2", "/R12345"},
     24,
     {{8, key('g')}, {16, keys::kSpace}},
     0x5FAE47AB08DB9AB4ULL},
    {"Medium_Grey_HalfWindow",
     {"/V2", "/R-32768", "/W0.5", "/G"},
     40,
     {{15, key('G')}, {30, key('x')}},
     0xB6BE47260307EDACULL},
    {"Medium_Colour_FactorAboveOne",
     {"/V2", "/R777", "/W2.5"},
     150,
     {{0, key('q')}, {60, key('g')}, {61, key('g')}},
     0xB83844D44835D3C4ULL},
    {"Large_Colour_WholeScreen",
     {"/V3", "/R7"},
     20,
     {{7, key('q')}, {14, key('g')}},
     0x07157EFD264297E2ULL},
    {"Large_Grey_WholeScreen",
     {"/V3", "/R65535", "/G"},
     10,
     {{5, key('n')}},
     0xA07F9B3A3124CF22ULL},
    {"Large_Grey_LargestFactor",
     {"/V3", "/R31337", "/W0.9", "/G"},
     150,
     {{40, key('g')}, {80, keys::kF1}, {120, key('G')}},
     0x9D3DA61A6AC392C2ULL},
    {"Large_Colour_HalfWindow",
     {"/V3", "/R2", "/W0.5"},
     24,
     {{12, key('G')}},
     0xACAB6D1C1B76E192ULL},
};

INSTANTIATE_TEST_SUITE_P(Scenarios, GuardRun, ::testing::ValuesIn(kRunCases),
                         [](const ::testing::TestParamInfo<RunCase>& info) {
                             return std::string(info.param.name);
                         });

// --- Sweeps of windows the run loop never makes -----------------------------------------------
// Windows past the screen's edges and mirror lines that do not match the screen: reads and
// writes off the screen go through the kernel's range test here.

struct WindowCase {
    const char* name;
    int mode_choice; // 1-3 as in the menu
    int xs, ys, xc, yc;
    std::int16_t mirror_x; // maxx and maxy as plot4 sees them
    std::int16_t mirror_y;
    std::int16_t limit; // maxcolors
    int sweeps;
    std::uint64_t checksum;
};

// Each case seeds and sweeps the window three times: in colour, in grey, and in grey after a
// colour seeding two pixels wider on the top and left, so that the sweep meets neighbours that
// are not grey.
struct Pass {
    int seed_grey;
    int sweep_grey;
    int margin;
};
constexpr Pass kPasses[] = {{0, 0, 0}, {1, 1, 0}, {0, 1, 2}};

void PrintTo(const WindowCase& scenario, std::ostream* out) {
    *out << scenario.name;
}

class GuardWindow : public ::testing::TestWithParam<WindowCase> {
  protected:
    void TearDown() override {
        if (in_graphics_mode()) {
            restorecrtmode();
        }
    }
};

std::uint64_t framebuffer_checksum() {
    std::vector<std::uint16_t> pixels;
    // One row and column beyond each edge too: the border must stay dark.
    for (int y = -1; y <= kernel::height; ++y) {
        for (int x = -1; x <= kernel::width; ++x) {
            pixels.push_back(*kernel::pixel_address(x, y));
        }
    }
    return screen_checksum(kernel::width, kernel::height, pixels);
}

TEST_P(GuardWindow, FinalScreenKeepsItsChecksum) {
    const WindowCase& scenario = GetParam();
    testing::enter_mode(scenario.mode_choice);
    srand(1);
    maxx = scenario.mirror_x;
    maxy = scenario.mirror_y;
    maxcolors = scenario.limit;
    FILTER filter{};
    for (const Pass pass : kPasses) {
        grayscale = static_cast<std::int16_t>(pass.seed_grey);
        seed_screen(scenario.xs - pass.margin, scenario.ys - pass.margin, scenario.xc, scenario.yc);
        grayscale = static_cast<std::int16_t>(pass.sweep_grey);
        for (int sweep = 0; sweep < scenario.sweeps; ++sweep) {
            keyboard_push(key('x')); // a waiting key lets exactly one sweep run
            ASSERT_EQ(do_ca(scenario.xs, scenario.ys, scenario.xc, scenario.yc, &filter), 'x');
        }
    }
    EXPECT_EQ(hex(framebuffer_checksum()), hex(scenario.checksum));
}

const WindowCase kWindowCases[] = {
    {"PastTopLeft", 1, -3, -2, 160, 100, 319, 199, 32767, 12, 0xBCD13E9F50BE7942ULL},
    {"PastBottomRight", 1, 150, 90, 330, 215, 319, 199, 32767, 12, 0x38C2C5A82A6054D2ULL},
    {"MirrorsBeyondTheScreen", 2, 0, 0, 320, 240, 700, 500, 32767, 6, 0x1ABD98B6494CB471ULL},
    {"MirrorsInsideTheScreen", 2, 10, 20, 200, 150, 401, 301, 32767, 6, 0xE0F19BE1EC44E87CULL},
    {"LimitedColours", 1, 0, 0, 160, 100, 319, 199, 0x1234, 12, 0x3C109533A4C225E2ULL},
    {"NarrowWindow", 3, 398, 0, 400, 300, 799, 599, 32767, 20, 0x1CD430BB40279342ULL},
    {"WholeSmallScreen", 1, 0, 0, 160, 100, 319, 199, 32767, 12, 0xDD936724C42D80F2ULL},
};

INSTANTIATE_TEST_SUITE_P(Windows, GuardWindow, ::testing::ValuesIn(kWindowCases),
                         [](const ::testing::TestParamInfo<WindowCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
} // namespace ca32k
