// The row engine against the per-cell sweep after every sweep, on many starting screens: seeded
// ones, random colours (with and without bit 15), random grey, grey with a little colour (which
// a grey sweep must leave to the per-cell sweep), all on every screen size, for the run loop's
// windows of several factors, in colour and in grey. Screens that are random everywhere also
// have a column and row left of and above the window that are not dark.
#include "automaton/random.h"
#include "automaton/row_engine.h"
#include "automaton/seeding.h"
#include "display/graphics_layer.h"
#include "support/headless_screen.h"
#include "support/row_engine_check.h"
#include "system/globals.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <ostream>
#include <random>
#include <string>

namespace ca32k {
namespace {

enum class Screen {
    seeded,          // as the run loop paints it, in the sweep's rendering
    random_colour,   // any 15-bit colour
    random_bit15,    // any 16-bit value: bit 15 is no part of the colour
    sparse_colour,   // each channel lit one time in three, often at age 31
    random_grey,     // grey levels, some with bit 15
    grey_with_spots, // grey with one pixel in 200 in colour: not a grey screen
};

const char* name_of(Screen screen) {
    switch (screen) {
    case Screen::seeded:
        return "Seeded";
    case Screen::random_colour:
        return "RandomColour";
    case Screen::random_bit15:
        return "RandomBit15";
    case Screen::sparse_colour:
        return "SparseColour";
    case Screen::random_grey:
        return "RandomGrey";
    case Screen::grey_with_spots:
        return "GreyWithSpots";
    }
    return "?";
}

std::uint16_t random_pixel(Screen screen, std::mt19937& random) {
    const auto draw = [&](unsigned below) { return static_cast<unsigned>(random() % below); };
    const auto channel = [&] {
        if (draw(3) != 0) {
            return 0U;
        }
        return draw(4) == 0 ? 31U : 1 + draw(31);
    };
    switch (screen) {
    case Screen::random_colour:
        return static_cast<std::uint16_t>(draw(0x8000));
    case Screen::random_bit15:
        return static_cast<std::uint16_t>(draw(0x10000));
    case Screen::sparse_colour:
        return static_cast<std::uint16_t>(channel() << 10 | channel() << 5 | channel());
    case Screen::random_grey:
    case Screen::grey_with_spots: {
        if (screen == Screen::grey_with_spots && draw(200) == 0) {
            return static_cast<std::uint16_t>(1 + draw(0x7FFF));
        }
        const unsigned level = channel();
        return static_cast<std::uint16_t>(level * 0x0421 | (draw(8) == 0 ? 0x8000 : 0));
    }
    case Screen::seeded:
        break;
    }
    return 0;
}

void paint(Screen screen, const Window& w, std::uint32_t seed) {
    if (screen == Screen::seeded) {
        srand(static_cast<int>(seed));
        seed_screen(w);
        return;
    }
    std::mt19937 random(seed);
    for (int y = 0; y <= getmaxy(); ++y) {
        for (int x = 0; x <= getmaxx(); ++x) {
            *kernel::pixel_address(x, y) = random_pixel(screen, random);
        }
    }
}

struct Case {
    int mode_choice; // 1, 2, 3: 320x200, 640x480, 800x600
    float factor;
    bool grey;
    Screen screen;
};

std::string case_name(const Case& c) {
    char text[96];
    std::snprintf(text, sizeof text, "Mode%d_Factor%g_%s_%s", c.mode_choice,
                  static_cast<double>(c.factor), c.grey ? "Grey" : "Colour", name_of(c.screen));
    std::string name = text;
    for (char& character : name) {
        if (character == '.') {
            character = 'p';
        }
    }
    return name;
}

// Cases print as their names, not as their bytes.
void PrintTo(const Case& c, std::ostream* out) {
    *out << case_name(c);
}

class RowEngineAgainstReference : public ::testing::TestWithParam<Case> {
  protected:
    void SetUp() override {
        if (!row_engine_available()) {
            GTEST_SKIP() << "no row engine in this build or for this CPU";
        }
    }
    void TearDown() override {
        if (in_graphics_mode()) {
            restorecrtmode();
        }
    }
};

constexpr int kSweeps = 4;

TEST_P(RowEngineAgainstReference, EverySweepGivesTheSamePixels) {
    const Case& c = GetParam();
    testing::enter_mode(c.mode_choice);
    grayscale = c.grey ? 1 : 0;
    const Window w = testing::run_loop_window(c.factor);
    // 0.999 leaves a window too narrow for the rows (two columns): the per-cell sweep takes it,
    // and in grey every screen that is not grey where the sweep reads.
    const bool window_covered = c.factor < 0.99F || c.factor > 1.0F;
    paint(c.screen, w, 12345U + static_cast<std::uint32_t>(c.mode_choice));
    const bool grey_screen = c.screen == Screen::random_grey || c.screen == Screen::seeded;
    if (c.grey && window_covered) { // the two columns of 0.999 may read no spot of colour
        ASSERT_EQ(testing::reads_only_grey(w), grey_screen) << "the screen painted";
    }
    for (int sweep = 0; sweep < kSweeps; ++sweep) {
        const bool engine_expected = window_covered && (!c.grey || testing::reads_only_grey(w));
        const testing::SweepComparison result = testing::compare_one_sweep(w);
        ASSERT_EQ(result.engine_applied, engine_expected) << "sweep " << sweep;
        ASSERT_TRUE(result.equal) << "sweep " << sweep << ": first difference at framebuffer index "
                                  << result.first_difference << " (row "
                                  << result.first_difference / kernel::kStride - kernel::kBorder
                                  << ", column "
                                  << result.first_difference % kernel::kStride - kernel::kRowMargin
                                  << ")";
    }
}

// Windows of one to three rows, which the engine takes though the run loop never makes them:
// there the first row is already one of the two next to the centre row, whose mirror rows are
// the rows below and above.
TEST(RowEngineAgainstReference, WindowsOfOneToThreeRows) {
    if (!row_engine_available()) {
        GTEST_SKIP() << "no row engine in this build or for this CPU";
    }
    for (const int mode : {1, 3}) {
        for (const bool grey : {false, true}) {
            for (const int rows : {1, 2, 3}) {
                testing::enter_mode(mode);
                grayscale = grey ? 1 : 0;
                Window w = testing::run_loop_window(0.0F);
                w.ys = w.yc - (rows - 1);
                w.xs = mode == 1 ? 7 : 0;
                paint(grey ? Screen::random_grey : Screen::random_colour, w, 99U + rows);
                for (int sweep = 0; sweep < 2; ++sweep) {
                    const testing::SweepComparison result = testing::compare_one_sweep(w);
                    ASSERT_TRUE(result.engine_applied);
                    ASSERT_TRUE(result.equal)
                        << "mode " << mode << (grey ? ", grey" : ", colour") << ", " << rows
                        << " rows, sweep " << sweep << ": first difference at framebuffer index "
                        << result.first_difference;
                }
                restorecrtmode();
            }
        }
    }
}

// Rows of lengths about the ends of the 64-cell words the engine works in (and of its 16-cell
// vectors), at 800x600 in colour and grey: each row's cells xs to xc - 1 and the two columns
// after them, whose bits may begin a new word.
TEST(RowEngineAgainstReference, RowsEndingAboutAWordsEnd) {
    if (!row_engine_available()) {
        GTEST_SKIP() << "no row engine in this build or for this CPU";
    }
    for (const bool grey : {false, true}) {
        for (const int cells : {16, 17, 61, 62, 63, 64, 65, 126, 127, 128, 191, 254, 255, 256, 319,
                                383, 384, 399, 400}) {
            testing::enter_mode(3);
            grayscale = grey ? 1 : 0;
            Window w = testing::run_loop_window(0.0F);
            w.xs = w.xc - cells;
            w.ys = w.yc - 12;
            paint(grey ? Screen::random_grey : Screen::sparse_colour, w,
                  7U + static_cast<std::uint32_t>(cells));
            for (int sweep = 0; sweep < 2; ++sweep) {
                const testing::SweepComparison result = testing::compare_one_sweep(w);
                ASSERT_TRUE(result.engine_applied) << cells << " cells";
                ASSERT_TRUE(result.equal)
                    << cells << " cells" << (grey ? ", grey" : ", colour") << ", sweep " << sweep
                    << ": first difference at framebuffer index " << result.first_difference;
            }
            restorecrtmode();
        }
    }
}

std::vector<Case> all_cases() {
    std::vector<Case> cases;
    for (const int mode : {1, 2, 3}) {
        // With the modes, rows of every length in words the engine works on: 0.25 gives 800x600
        // rows of 300 cells, five words.
        for (const float factor : {0.0F, 0.25F, 0.5F, 0.9F, 0.999F, 2.5F}) {
            for (const bool grey : {false, true}) {
                for (const Screen screen :
                     {Screen::seeded, Screen::random_colour, Screen::random_bit15,
                      Screen::sparse_colour, Screen::random_grey, Screen::grey_with_spots}) {
                    cases.push_back({mode, factor, grey, screen});
                }
            }
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Screens, RowEngineAgainstReference, ::testing::ValuesIn(all_cases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return case_name(info.param);
                         });

} // namespace
} // namespace ca32k
