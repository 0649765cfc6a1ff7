// Windows that reach past the screen's edges, as a negative or huge factor would give them if
// the run loop let it through, driven straight into seeding and the sweep; and reads beside
// and far beyond the screen. In the sanitize build ASan stops any access outside the
// framebuffer's memory; here each test also checks that nothing in that memory outside the
// current screen was written, that only the window and its mirror images changed, and that
// reads off the screen give 0.
#include "automaton/filter.h"
#include "automaton/seeding.h"
#include "automaton/sweep.h"
#include "platform/kit/keycodes.h"
#include "platform/pc/keyboard.h"
#include "support/headless_screen.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

namespace ca32k {
namespace {

// Bit 15 is never part of a colour the system builds, so a pixel still holding it was left
// alone by seeding and the sweep.
constexpr std::uint16_t kUntouched = 0x8000;

void fill_screen(std::uint16_t value) {
    for (int y = 0; y < kernel::height; ++y) {
        for (int x = 0; x < kernel::width; ++x) {
            *kernel::pixel_address(x, y) = value;
        }
    }
}

// Pixels of the framebuffer's memory that lie outside the current screen (its border and,
// below the largest mode, the unused columns and rows) and hold anything but 0.
int written_off_screen() {
    int written = 0;
    for (int row = 0; row < kernel::kRows; ++row) {
        for (int column = 0; column < kernel::kStride; ++column) {
            const int x = column - kernel::kRowMargin;
            const int y = row - kernel::kBorder;
            const bool on_screen = x >= 0 && x < kernel::width && y >= 0 && y < kernel::height;
            if (!on_screen && kernel::framebuffer[row * kernel::kStride + column] != 0) {
                ++written;
            }
        }
    }
    return written;
}

bool in_range(int value, int first, int last) {
    return first <= value && value <= last;
}

struct WindowCase {
    const char* name;
    Window window;
};

void PrintTo(const WindowCase& c, std::ostream* out) {
    *out << c.name << " (" << c.window.xs << ", " << c.window.ys << ")-(" << c.window.xc << ", "
         << c.window.yc << ")";
}

// The screen pixels that a window and its mirror images cover, for windows whose cells stay
// within the 16-bit range (a window that wraps round it is given here as empty, and none of
// its cells nor their mirror images fall on the screen).
bool covered(const Window& window, int x, int y) {
    const bool column =
        in_range(x, window.xs, window.xc) || in_range(maxx - x, window.xs, window.xc);
    const bool row = in_range(y, window.ys, window.yc) || in_range(maxy - y, window.ys, window.yc);
    return column && row;
}

const WindowCase kWindows[] = {
    {"WholeScreen", {0, 0, 160, 100}}, // reads at column and row -1 in every sweep
    {"FactorMinusAQuarter", {-40, -25, 160, 100}},
    {"FarLeftAndTop", {-1000, -700, 160, 100}},
    {"PastBothEdges", {-50, -50, 900, 700}},
    {"PastRightAndBottom", {300, 180, 420, 260}},
    {"OneCellInTheLastColumnAndRow", {319, 199, 319, 199}},
    {"WhollyOffTheTopLeft", {-300, -250, -100, -80}},
    {"BeyondTheScreenNear16BitLimit", {32000, 32000, 32100, 32100}},
    {"EndsBeforeItBegins", {100, 100, 50, 50}},
};

class OffScreenWindow : public ::testing::TestWithParam<std::tuple<int, WindowCase>> {
  protected:
    void SetUp() override { testing::enter_mode(std::get<0>(GetParam())); }
    void TearDown() override { restorecrtmode(); }
};

TEST_P(OffScreenWindow, SeedingAndASweepStayOnTheScreen) {
    const Window& window = std::get<1>(GetParam()).window;
    for (const std::int16_t grey : {0, 1}) {
        grayscale = grey;
        fill_screen(kUntouched);
        seed_screen(window);
        keyboard_push(keys::kSpace); // waiting already: exactly one sweep runs
        FILTER filter{};
        EXPECT_EQ(do_ca(window, &filter), ' ');

        EXPECT_EQ(written_off_screen(), 0);
        int wrong = 0;
        for (int y = 0; y <= maxy; ++y) {
            for (int x = 0; x <= maxx; ++x) {
                const bool changed = getpixel32k(x, y) != kUntouched;
                wrong += changed != covered(window, x, y) ? 1 : 0;
            }
        }
        EXPECT_EQ(wrong, 0) << "pixels changed outside the window's mirror images, or left alone "
                               "inside them (grey "
                            << grey << ")";
    }
}

std::string window_name(const ::testing::TestParamInfo<std::tuple<int, WindowCase>>& info) {
    const int mode = std::get<0>(info.param);
    return std::string(std::get<1>(info.param).name) + (mode == 1 ? "At320x200" : "At800x600");
}

INSTANTIATE_TEST_SUITE_P(Windows, OffScreenWindow,
                         ::testing::Combine(::testing::Values(1, 3), ::testing::ValuesIn(kWindows)),
                         window_name);

// The 16-bit columns wrap from 32767 to -32768 inside this window: cells and mirror images all
// lie far off the screen.
TEST(OffScreenWindows, OneWrappingRoundThe16BitRangeTouchesNothing) {
    for (const int mode : {1, 3}) {
        testing::enter_mode(mode);
        fill_screen(kUntouched);
        const int xs = 32760;
        const int xc = -32760; // xc - xs is 16 in 16 bits
        seed_screen(xs, xs, xc, xc);
        keyboard_push(keys::kSpace);
        FILTER filter{};
        do_ca(xs, xs, xc, xc, &filter);
        EXPECT_EQ(written_off_screen(), 0);
        int changed = 0;
        for (int y = 0; y <= maxy; ++y) {
            for (int x = 0; x <= maxx; ++x) {
                changed += getpixel32k(x, y) != kUntouched ? 1 : 0;
            }
        }
        EXPECT_EQ(changed, 0);
        restorecrtmode();
    }
}

TEST(OffScreenReads, GiveDarkBesideAndFarBeyondTheScreen) {
    testing::enter_mode(3); // the largest screen: its border is the framebuffer's own edge
    fill_screen(0x7FFF);
    struct Case {
        int x;
        int y;
        unsigned lit_cells; // bit k set: cell k lies on the screen and reads 0x7FFF
    };
    const Case cases[] = {
        {-1, -1, 1u << 2},                             // only the cell below right, (0, 0)
        {800, 600, 1u << 6},                           // only the cell above left, (799, 599)
        {-1, 300, (1u << 2) | (1u << 5) | (1u << 8)},  // the column on its right
        {400, 600, (1u << 6) | (1u << 7) | (1u << 8)}, // the row above
        {799, 0, (1u << 0) | (1u << 1) | (1u << 3) | (1u << 4)},
        {-32768, 32767, 0},
        {32767, -32768, 0},
        {-2, 600, 0},
    };
    for (const Case& c : cases) {
        FILTER filter{};
        fill_filter(c.x, c.y, &filter);
        for (int k = 0; k < 9; ++k) {
            const unsigned expected = (c.lit_cells >> k) & 1u ? 0x7FFFu : 0u;
            EXPECT_EQ(filter.pixel[k].color, expected)
                << "(" << c.x << ", " << c.y << ") cell " << k;
        }
    }
    restorecrtmode();
}

} // namespace
} // namespace ca32k
