// A new pattern every N minutes (CA32K_NEW_PATTERN): its values, the space bar's keystroke at
// the key poll once the time since the pattern began is up, and a run that stays exactly the run
// of those keystrokes.
#include "platform/pc/keyboard.h"
#include "platform/pc/new_pattern.h"
#include "platform/pc/settings.h"
#include "run/headless_run.h"
#include "support/headless_screen.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <optional>

namespace ca32k {
namespace {

using namespace std::chrono_literals;

TEST(NewPattern, TakesMinutesFromZeroToADay) {
    const std::pair<const char*, std::optional<double>> cases[] = {
        {"0", 0.0},
        {"5", 5.0},
        {"0.5", 0.5},
        {".5", 0.5},
        {"30.", 30.0},
        {"1440", 1440.0},
        {"0001440.000", 1440.0},
        {"1440.01", {}},
        {"1440.0000000000000000001", {}}, // held to the range as written, not after rounding
        {"99999999999", {}},
        {"-1", {}},
        {"+5", {}},
        {"1e2", {}},
        {" 5", {}},
        {"5 ", {}},
        {"five", {}},
        {".", {}},
        {"", {}},
        {"1.2.3", {}},
        {"inf", {}},
    };
    for (const auto& [text, minutes] : cases) {
        EXPECT_EQ(parse_new_pattern_minutes(text), minutes) << "'" << text << "'";
    }
    EXPECT_EQ(setting_error(setting("CA32K_NEW_PATTERN"), "x"),
              "CA32K_NEW_PATTERN=x is not a number of minutes from 0 (never) to 1440");
}

DeviceClock::time_point fake_time{};
int clock_reads = 0;
DeviceClock::time_point fake_now() {
    ++clock_reads;
    return fake_time;
}
// One second later at every read: one read a key poll.
DeviceClock::time_point a_second_a_read() {
    fake_time += 1s;
    return fake_time;
}

class NewPatternAtThePoll : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(testing::enter_mode(1));
        fake_time = {};
        clock_reads = 0;
    }
    void TearDown() override {
        set_new_pattern_interval(0);
        restorecrtmode();
    }
};

TEST_F(NewPatternAtThePoll, TheSpaceBarComesOnceThePatternsTimeIsUp) {
    set_new_pattern_interval(1, fake_now); // a minute
    EXPECT_EQ(bioskey(1), 0) << "the pattern begins at this poll";
    fake_time += 59s;
    EXPECT_EQ(bioskey(1), 0);
    fake_time += 1s;
    EXPECT_EQ(bioskey(1), kNewPatternKeystroke);
    EXPECT_EQ(bioskey(1), kNewPatternKeystroke) << "one keystroke, left until it is taken";
    EXPECT_EQ(keyboard_waiting(), 1);
    EXPECT_EQ(bioskey(0), kNewPatternKeystroke);

    // The next pattern is timed from its own first poll.
    fake_time += 10s;
    EXPECT_EQ(bioskey(1), 0);
    fake_time += 59s;
    EXPECT_EQ(bioskey(1), 0);
    fake_time += 1s;
    EXPECT_EQ(bioskey(1), kNewPatternKeystroke);
}

TEST_F(NewPatternAtThePoll, AKeyTakenBeginsTheTimeAfreshAndAWaitingOneIsEnough) {
    set_new_pattern_interval(1, fake_now);
    bioskey(1);
    fake_time += 50s;
    keyboard_push(0x1E61); // 'a': a new pattern of the user's
    EXPECT_EQ(bioskey(1), 0x1E61);
    EXPECT_EQ(bioskey(0), 0x1E61);
    bioskey(1);
    fake_time += 50s;
    EXPECT_EQ(bioskey(1), 0) << "timed from the key";

    fake_time += 10s;
    keyboard_push(0x1E61);
    EXPECT_EQ(bioskey(1), 0x1E61);
    EXPECT_EQ(keyboard_waiting(), 1) << "a keystroke waiting brings the new pattern itself";
}

TEST_F(NewPatternAtThePoll, OffReadsNoClock) {
    set_new_pattern_interval(0, fake_now);
    for (int i = 0; i < 5; ++i) {
        fake_time += 24h;
        EXPECT_EQ(bioskey(1), 0);
    }
    EXPECT_EQ(clock_reads, 0);
}

// The timed new patterns are the patterns of the space bar's keystrokes taken after the same
// sweeps: with a second a poll and ten seconds a pattern, the first poll of a pattern (after
// sweep 1, 12, 23, ...) begins it and the eleventh takes the key (after sweep 11, 22, 33, ...).
TEST(NewPattern, ARunWithTimedPatternsIsTheRunOfThoseKeys) {
    struct Case {
        std::multimap<std::uint64_t, std::uint16_t> typed;
        std::multimap<std::uint64_t, std::uint16_t> same_as;
    };
    const Case cases[] = {
        {{}, {{11, kNewPatternKeystroke}, {22, kNewPatternKeystroke}, {33, kNewPatternKeystroke}}},
        {{{5, 0x1E61}},
         {{5, 0x1E61},
          {16, kNewPatternKeystroke},
          {27, kNewPatternKeystroke},
          {38, kNewPatternKeystroke}}},
    };
    for (const Case& c : cases) {
        HeadlessRun timed;
        timed.arguments = {"/V1", "/R3"};
        timed.generations = 40;
        timed.keys = c.typed;
        fake_time = {};
        set_new_pattern_interval(10.0 / 60, a_second_a_read);
        const HeadlessResult with_timer = run_headless(timed);
        set_new_pattern_interval(0);

        HeadlessRun keyed = timed;
        keyed.keys = c.same_as;
        const HeadlessResult with_keys = run_headless(keyed);
        HeadlessRun untouched = timed;
        untouched.keys = c.typed;
        const HeadlessResult without = run_headless(untouched);

        EXPECT_EQ(with_timer.sweeps, 40u);
        EXPECT_EQ(with_timer.screen.pixels, with_keys.screen.pixels);
        EXPECT_NE(with_timer.screen.pixels, without.screen.pixels) << "the timer did something";
    }
}

} // namespace
} // namespace ca32k
