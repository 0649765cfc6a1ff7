#include "platform/kit/keycodes.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/run.h"
#include "support/headless_screen.h"

#include <gtest/gtest.h>

#include <deque>
#include <utility>
#include <vector>

namespace ca32k {
namespace {

class Keyboard : public ::testing::Test {
  protected:
    void SetUp() override { testing::enter_mode(1); }
    void TearDown() override { restorecrtmode(); }
};

TEST_F(Keyboard, HoldsFifteenKeystrokesAndDropsTheNext) {
    // The codes differ, 0x1E01 upwards, so a wrong order or an overwritten key would show.
    for (int i = 1; i <= kKeyboardBufferSize; ++i) {
        EXPECT_TRUE(keyboard_push(static_cast<std::uint16_t>(0x1E00 + i)));
    }
    EXPECT_FALSE(keyboard_push(0x2D78));
    for (int i = 1; i <= kKeyboardBufferSize; ++i) {
        ASSERT_NE(bioskey(1), 0);
        EXPECT_EQ(bioskey(0), 0x1E00 + i) << "first in, first out";
    }
    EXPECT_EQ(bioskey(1), 0);
}

TEST_F(Keyboard, CheckDoesNotRemove) {
    keyboard_push(0x2267);
    EXPECT_EQ(bioskey(1), 0x2267);
    EXPECT_EQ(bioskey(1), 0x2267);
    EXPECT_EQ(keyboard_waiting(), 1);
    EXPECT_EQ(bioskey(0), 0x2267);
    EXPECT_EQ(keyboard_waiting(), 0);
}

TEST_F(Keyboard, AZeroKeystrokeNeverReadsAsNone) {
    keyboard_push(0x0000);
    // From function 1, 0 means no key, so a waiting zero keystroke is reported as -1; taking it
    // gives the true 0.
    EXPECT_EQ(bioskey(1), -1);
    EXPECT_EQ(bioskey(0), 0);
}

TEST_F(Keyboard, TheBufferWrapsAround) {
    // Eighty keys pass through a buffer of fifteen with at most two waiting, so its positions must
    // be reused.
    for (int round = 0; round < 40; ++round) {
        keyboard_push(static_cast<std::uint16_t>(round));
        keyboard_push(static_cast<std::uint16_t>(round + 100));
        EXPECT_EQ(bioskey(0), round);
        EXPECT_EQ(bioskey(0), round + 100);
    }
}

// A stop request reads as Esc at the poll, ahead of what was typed, which stays where it is; the
// next start of graphics mode withdraws it.
TEST_F(Keyboard, AStopRequestReadsAsEscUntilGraphicsModeStartsAgain) {
    keyboard_push(0x2D78);
    request_stop();
    EXPECT_EQ(bioskey(1), 0x011B);
    EXPECT_EQ(bioskey(0), 0x011B);
    EXPECT_EQ(bioskey(0), 0x011B) << "still";
    EXPECT_EQ(keyboard_waiting(), 1);
    ASSERT_TRUE(testing::enter_mode(1));
    EXPECT_FALSE(stop_requested());
    keyboard_push(0x2D78);
    EXPECT_EQ(bioskey(1), 0x2D78);
}

TEST_F(Keyboard, EveryCheckIsAKeyPoll) {
    // Compared as a difference, since the counter need not start at zero.
    const std::uint64_t before = key_polls();
    bioskey(1);
    bioskey(1);
    bioskey(0 + 2); // not a poll: an unknown function
    EXPECT_EQ(key_polls(), before + 2);
}

// A device whose user does one thing at the first poll and one more at each wait, as scripted.
class ScriptedDevice final : public Device {
  public:
    void poll(DeviceInput& input) override { bring(at_poll, input); }
    void wait(DeviceClock::time_point deadline, DeviceInput& input) override {
        EXPECT_EQ(deadline, DeviceClock::time_point::max()) << "flat out, only Pause waits";
        ++waits;
        if (at_waits.empty()) {
            ADD_FAILURE() << "waited with nothing more to come";
            input.close = true;
            return;
        }
        bring(at_waits.front(), input);
        at_waits.pop_front();
    }
    void show_held(bool held) override { shown_held.push_back(held); }

    DeviceInput at_poll;
    std::deque<DeviceInput> at_waits;
    int waits = 0;
    std::vector<bool> shown_held;

  private:
    static void bring(DeviceInput& what, DeviceInput& input) {
        input.keys.insert(input.keys.end(), what.keys.begin(), what.keys.end());
        input.close = input.close || what.close;
        what = DeviceInput{};
    }
};

ScriptedDevice* scripted = nullptr;
std::unique_ptr<Device> open_scripted_device(const FrameView&, int& error) {
    error = grOk;
    auto device = std::make_unique<ScriptedDevice>();
    scripted = device.get();
    return device;
}

constexpr DeviceKey kPause{true, 0};
DeviceKey typed(char c) {
    return {false, *ascii_keystroke(c)};
}
DeviceInput keys(std::vector<DeviceKey> pressed) {
    return {std::move(pressed), false};
}

class KeyboardPause : public ::testing::Test {
  protected:
    void TearDown() override { restorecrtmode(); }
    static void start(bool step_mode = false) {
        RunSetup run;
        run.device = open_scripted_device;
        run.step_mode = step_mode;
        ASSERT_TRUE(testing::enter_mode(1, std::move(run)));
    }
};

// Pause holds the program at the poll it comes to; what is typed meanwhile, Esc too, never
// reaches it; Pause again lets it go on, and a key typed after that is the poll's.
TEST_F(KeyboardPause, HoldsAtThePollUntilPressedAgainAndDiscardsWhatIsTypedMeanwhile) {
    start();
    keyboard_push(*ascii_keystroke('a'));
    scripted->at_poll = keys({typed('b'), kPause});
    scripted->at_waits = {keys({typed('x')}), keys({{false, keys::kEsc}}),
                          keys({typed('z'), kPause, typed('y')})};
    EXPECT_EQ(bioskey(1), *ascii_keystroke('y'));
    EXPECT_EQ(scripted->waits, 3);
    EXPECT_EQ(keyboard_waiting(), 1) << "a and b, typed before the hold, were discarded too";
    EXPECT_FALSE(keyboard_paused());
    EXPECT_EQ(scripted->shown_held, (std::vector<bool>{true, false}));
}

TEST_F(KeyboardPause, PressedTwiceBeforeThePollHoldsNothing) {
    start();
    scripted->at_poll = keys({kPause, typed('k'), kPause});
    EXPECT_EQ(bioskey(1), 0) << "k came while paused";
    EXPECT_EQ(scripted->waits, 0);
    EXPECT_TRUE(scripted->shown_held.empty());
}

// Pause typed before the first sweep holds the first pattern, generation 0, as it holds any
// other at the poll it comes to.
TEST_F(KeyboardPause, BeforeTheFirstSweepHoldsTheFirstPattern) {
    start();
    scripted->at_poll = keys({kPause});
    scripted->at_waits = {keys({typed('x')}), keys({kPause})};
    EXPECT_TRUE(first_pattern_painted());
    EXPECT_EQ(scripted->waits, 2);
    EXPECT_EQ(scripted->shown_held, (std::vector<bool>{true, false}));
    EXPECT_EQ(keyboard_waiting(), 0) << "x came while held";
}

// A close still ends the run while it is held: the poll reads Esc.
TEST_F(KeyboardPause, ACloseWhileHeldEndsTheRun) {
    start();
    scripted->at_poll = keys({kPause});
    scripted->at_waits = {keys({{false, keys::kEsc}}), DeviceInput{{}, true}};
    EXPECT_EQ(bioskey(1), keys::kEsc);
    EXPECT_EQ(scripted->waits, 2);
    EXPECT_EQ(keyboard_waiting(), 0) << "the Esc typed was discarded; the close reads as Esc";
}

// In step mode a '.' typed while held lets one more sweep run (the poll returns, still held);
// without it, '.' is discarded like any other key.
TEST_F(KeyboardPause, TheStepKeyLetsOneSweepThroughInStepModeOnly) {
    for (const bool step_mode : {true, false}) {
        start(step_mode);
        scripted->at_poll = keys({kPause});
        scripted->at_waits = {keys({typed('x'), typed('.')}), keys({kPause})};
        EXPECT_EQ(bioskey(1), 0);
        EXPECT_EQ(scripted->waits, step_mode ? 1 : 2) << step_mode;
        EXPECT_EQ(keyboard_paused(), step_mode);
        if (step_mode) {
            EXPECT_EQ(bioskey(1), 0) << "held again at the next poll, until Pause";
            EXPECT_EQ(scripted->waits, 2);
            EXPECT_FALSE(keyboard_paused());
        }
        restorecrtmode();
    }
}

} // namespace
} // namespace ca32k
