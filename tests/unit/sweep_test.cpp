/*
 * Checks do_ca's sweep against a separately written model, and checks how it takes keys. A test
 * enters a graphics mode, seeds a window, and calls one_sweep, which queues a key so that do_ca
 * returns after a single generation; the screen is then read back and compared. The model starts
 * from the same seeded pixels and is swept alongside. The screen, the keyboard queue and the sweep
 * counters are shared by the whole process, so counts are taken as differences and each fixture
 * test ends by leaving graphics mode.
 */
#include "automaton/random.h"
#include "automaton/seeding.h"
#include "automaton/sweep.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/sweep_count.h"
#include "run/headless_run.h"
#include "support/headless_screen.h"

#include <gtest/gtest.h>

#include <vector>

namespace ca32k {
namespace {

// An independent model of one generation: the screen as a plain array, swept in place in the
// same order, each new colour written to the cell and its three mirror images.
class ModelScreen {
  public:
    ModelScreen(int width, int height, std::vector<std::uint16_t> pixels)
        : width_(width), height_(height), pixels_(std::move(pixels)) {}

    // Both ends are included. On a 640 pixel row, column 320 mirrors onto 319, so the last column
    // swept overwrites the one before it. Cells are changed in place, so later cells see
    // neighbours already updated; a second buffer would give other screens.
    void sweep(int xs, int ys, int xc, int yc, bool grey) {
        for (int y = ys; y <= yc; ++y) {
            for (int x = xs; x <= xc; ++x) {
                // The value is worked out before any of the four writes, since a mirror image can
                // be a neighbour of the cell itself.
                const int value = next(x, y, grey);
                for (const auto& [px, py] : {std::pair{x, y},
                                             {width_ - 1 - x, y},
                                             {x, height_ - 1 - y},
                                             {width_ - 1 - x, height_ - 1 - y}}) {
                    pixels_[static_cast<std::size_t>(py) * width_ + px] =
                        static_cast<std::uint16_t>(value);
                }
            }
        }
    }
    const std::vector<std::uint16_t>& pixels() const { return pixels_; }

  private:
    int at(int x, int y) const {
        // Beyond the edges everything reads as dark, so border cells simply have fewer neighbours
        // that can be lit; nothing wraps around.
        if (x < 0 || y < 0 || x >= width_ || y >= height_) {
            return 0;
        }
        return pixels_[static_cast<std::size_t>(y) * width_ + x];
    }
    int next(int x, int y, bool grey) const {
        int updated[3];
        for (int channel = 0; channel < 3; ++channel) {
            // Channels 0, 1 and 2 sit at shifts 10, 5 and 0, and each one lives by its own
            // neighbours.
            const int shift = 10 - 5 * channel;
            int lit = 0;
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    if ((dx != 0 || dy != 0) && ((at(x + dx, y + dy) >> shift) & 31) != 0) {
                        ++lit;
                    }
                }
            }
            const int age = (at(x, y) >> shift) & 31;
            // Two or three lit neighbours age the channel whether or not it was lit, so a dark one
            // starts at 1. Age 31 becomes 32 here, which the masks below turn into 0.
            updated[channel] = (lit == 2 || lit == 3) ? age + 1 : 0;
        }
        if (grey) {
            // The mean is taken before masking, so a channel at 32 still counts in full: 32, 32
            // and 1 give 65 / 3 = 21, where masking first would give 0.
            const int level = ((updated[0] + updated[1] + updated[2]) / 3) & 31;
            // 1057 is 1024 + 32 + 1, which copies the level into all three channels: 31 gives
            // 0x7FFF.
            return level * 1057;
        }
        return ((updated[0] & 31) << 10) | ((updated[1] & 31) << 5) | (updated[2] & 31);
    }

    int width_;
    int height_;
    std::vector<std::uint16_t> pixels_;
};

class Sweep : public ::testing::Test {
  protected:
    void TearDown() override { restorecrtmode(); }

    // Seeds the window, then lets do_ca run with a key already waiting: exactly one sweep.
    int one_sweep(int xs, int ys, int xc, int yc, std::uint16_t keystroke = 0x2D78) {
        // The key must be queued before do_ca starts, as it is what ends the call. Seeding is left
        // to the caller.
        keyboard_push(keystroke);
        FILTER filter{};
        return do_ca(xs, ys, xc, yc, &filter);
    }
};

TEST_F(Sweep, OneGenerationMatchesTheModelInColourAndGrey) {
    struct Case {
        int mode_choice;
        int xs, ys, xc, yc;
        int grey;
    };
    const Case cases[] = {
        {1, 0, 0, 160, 100, 0}, {1, 0, 0, 160, 100, 1},     {1, 143, 89, 160, 100, 0},
        {2, 0, 0, 320, 240, 0}, {3, 359, 269, 400, 300, 1}, {1, 80, 50, 160, 100, 0},
    };
    for (const Case& c : cases) {
        testing::enter_mode(c.mode_choice);
        grayscale = static_cast<std::int16_t>(c.grey);
        srand(7);
        seed_screen(c.xs, c.ys, c.xc, c.yc);
        // The model copies the screen after seeding and before the first sweep. It is never
        // refreshed from the screen, so a difference in one generation cannot be hidden in the
        // next.
        ModelScreen model(maxx + 1, maxy + 1, testing::read_screen());
        for (int generation = 0; generation < 3; ++generation) {
            one_sweep(c.xs, c.ys, c.xc, c.yc);
            model.sweep(c.xs, c.ys, c.xc, c.yc, c.grey != 0);
            ASSERT_EQ(testing::read_screen(), model.pixels())
                << "mode " << c.mode_choice << " window from " << c.xs << "," << c.ys << " grey "
                << c.grey << " generation " << generation + 1;
        }
    }
}

TEST_F(Sweep, AfterEachSweepTheMiddleColumnsAndRowsAreEqual) {
    testing::enter_mode(2);
    srand(3);
    seed_screen(0, 0, 320, 240);
    for (int generation = 0; generation < 4; ++generation) {
        one_sweep(0, 0, 320, 240);
        for (int y = 0; y <= maxy; ++y) {
            ASSERT_EQ(getpixel32k(319, y), getpixel32k(320, y)) << "row " << y;
        }
        for (int x = 0; x <= maxx; ++x) {
            ASSERT_EQ(getpixel32k(x, 239), getpixel32k(x, 240)) << "column " << x;
            // Row 10 is compared with row maxy - 10, read backwards: the half-turn image, which
            // takes both mirrors at once.
            ASSERT_EQ(getpixel32k(x, 10), getpixel32k(maxx - x, maxy - 10));
        }
    }
}

TEST_F(Sweep, KeyCodes) {
    testing::enter_mode(1);
    // A low byte other than zero is the code itself, so 0xFF80 gives 0x80. With a zero low byte
    // the code is 256 plus the high byte: 0x4700 gives 256 + 71 = 327.
    const std::pair<std::uint16_t, int> cases[] = {
        {0x011B, 27},   {0x2267, 'g'}, {0x2247, 'G'},  {0x4700, 327}, {0x0000, 256},
        {0x00E9, 0xE9}, {0x3B00, 315}, {0xFF80, 0x80}, {0xFF00, 511},
    };
    for (const auto& [keystroke, code] : cases) {
        EXPECT_EQ(one_sweep(150, 90, 160, 100, keystroke), code) << std::hex << keystroke;
    }
    EXPECT_EQ(getkey(), 0) << "no key waiting";
}

TEST_F(Sweep, AKeyIsTakenOnlyAfterACompleteSweep) {
    testing::enter_mode(1);
    // With the key one_sweep adds, three are waiting, so a sweep that drained the queue would
    // leave none instead of two.
    keyboard_push(0x2D78);
    keyboard_push(0x2D78);
    const std::uint64_t polls_before = key_polls();
    const std::uint64_t sweeps_before = sweeps_done();
    one_sweep(0, 0, 160, 100);
    EXPECT_EQ(key_polls(), polls_before + 1) << "one poll, after one sweep";
    EXPECT_EQ(sweeps_done(), sweeps_before + 1) << "the sweep is counted";
    EXPECT_EQ(keyboard_waiting(), 2) << "one of three keys taken";
}

// A headless run's final screen.
std::vector<std::uint16_t> final_screen(std::vector<std::string> arguments,
                                        std::multimap<std::uint64_t, std::uint16_t> keys,
                                        std::uint64_t generations) {
    HeadlessRun run;
    run.arguments = std::move(arguments);
    // The map's key is the generation at which a keystroke arrives; a multimap lets several arrive
    // at the same one.
    run.keys = std::move(keys);
    run.generations = generations;
    return run_headless(run).screen.pixels;
}

TEST(TypeAhead, KeysWaitingAreTakenOnePerSweep) {
    const auto typed_ahead = final_screen({"/V1"}, {{0, 0x2D78}, {0, 0x1559}, {0, 0x2C7A}}, 5);
    const auto one_by_one = final_screen({"/V1"}, {{0, 0x2D78}, {1, 0x1559}, {2, 0x2C7A}}, 5);
    const auto one_key = final_screen({"/V1"}, {{0, 0x2D78}}, 5);
    EXPECT_EQ(typed_ahead, one_by_one);
    // Guards the equality above: if the two later keys changed nothing, the first two screens
    // would match however the keys were taken.
    EXPECT_NE(typed_ahead, one_key);
}

} // namespace
} // namespace ca32k
