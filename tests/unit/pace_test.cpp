// The pace: CA32K_RATE's forms, the window's title, and the wait between two sweeps on an
// injected clock, so that what the wait does is counted exactly (no wall clock).
#include "automaton/seeding.h"
#include "automaton/sweep.h"
#include "display/graphics_layer.h"
#include "platform/kit/keycodes.h"
#include "platform/kit/run_title.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/pace.h"
#include "platform/pc/sweep_count.h"
#include "support/headless_screen.h"
#include "system/globals.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace ca32k {
namespace {

using std::chrono::milliseconds;

TEST(RateSetting, AcceptedForms) {
    struct Case {
        const char* text;
        double rate;
    };
    for (const Case& c :
         {Case{"60", 60}, Case{"0.1", 0.1}, Case{"1000000", 1e6}, Case{"2.5", 2.5}, Case{".5", 0.5},
          Case{"30.", 30}, Case{"007", 7}, Case{"0.10", 0.1}, Case{"999999.99", 999999.99},
          Case{"max", kFlatOut}, Case{"MAX", kFlatOut}, Case{"Max", kFlatOut}}) {
        const std::optional<double> rate = parse_rate(c.text);
        ASSERT_TRUE(rate.has_value()) << c.text;
        EXPECT_DOUBLE_EQ(*rate, c.rate) << c.text;
    }
}

TEST(RateSetting, RejectedTexts) {
    for (const char* text :
         {"",    "0",   "0.0",  "0.09",  "0.0999", "1000000.1", "2000000", "1e3", "1E2",
          "-5",  "+5",  " 60",  "60 ",   "6 0",    "fast",      "maxi",    "ma",  "max ",
          "inf", "nan", "0x10", "1.2.3", ".",      "60/s",      "1,5",     "\t1"}) {
        EXPECT_FALSE(parse_rate(text).has_value()) << "'" << text << "'";
    }
}

TEST(RateSetting, TheErrorLineNamesTheVariableAndWhatItTakes) {
    EXPECT_EQ(rate_error_line("fast"), "ca32k: CA32K_RATE=fast is not a number of generations "
                                       "a second from 0.1 to 1000000, nor max");
}

TEST(WindowTitle, NamesTheModeSeedGenerationAndPace) {
    struct Case {
        int width, height, seed;
        std::uint64_t generation;
        double rate;
        const char* title;
    };
    for (const Case& c : {
             Case{640, 480, 7, 1234, 60, "ca32k 640×480 /R7 · generation 1234 · 60/s"},
             Case{320, 200, -1, 0, kFlatOut, "ca32k 320×200 /R-1 · generation 0 · max"},
             Case{800, 600, 1, 5, 0.5, "ca32k 800×600 /R1 · generation 5 · 0.5/s"},
             Case{320, 200, 3, 9, 1e6, "ca32k 320×200 /R3 · generation 9 · 1000000/s"},
             Case{320, 200, 3, 9, 100.0 / 3, "ca32k 320×200 /R3 · generation 9 · 33.33333/s"},
         }) {
        EXPECT_EQ(run_title(c.width, c.height, c.seed, c.generation, c.rate), c.title);
    }
}

// The injected clock: it moves only when the device below lets time pass.
DeviceClock::time_point fake_time{};
int clock_reads = 0;
DeviceClock::time_point fake_now() {
    ++clock_reads;
    return fake_time;
}

// A device that sleeps by moving the fake clock: to the deadline, or to the moment its user
// types (a keystroke, Pause or the close button), or, with `wakes_every`, at most that long at
// a time, as a device whose own thread wakes it now and then would.
class SleepingDevice final : public Device {
  public:
    void poll() override {
        ++polls;
        if (at_poll) {
            at_poll(polls);
        }
    }
    void wait_until(DeviceClock::time_point deadline) override {
        ++waits;
        deadlines.push_back(deadline);
        DeviceClock::time_point wake = deadline;
        if (wakes_every) {
            wake = std::min(wake, fake_time + *wakes_every);
        }
        if (event_at && *event_at <= wake) {
            fake_time = std::max(fake_time, *event_at);
            event_at.reset();
            event();
            return;
        }
        fake_time = wake;
    }
    bool close_requested() const override { return closing; }

    int polls = 0;
    int waits = 0;
    std::vector<DeviceClock::time_point> deadlines;
    std::optional<DeviceClock::duration> wakes_every;
    std::optional<DeviceClock::time_point> event_at;
    std::function<void()> event = [] { keyboard_push(*ascii_keystroke('x')); };
    std::function<void(int poll)> at_poll;
    bool closing = false;
};

class PaceWait : public ::testing::Test {
  protected:
    void SetUp() override {
        keyboard_clear();
        fake_time = DeviceClock::time_point{} + std::chrono::hours(1);
        clock_reads = 0;
    }
    void TearDown() override {
        keyboard_clear();
        set_pace(kFlatOut);
    }
    static DeviceClock::time_point at(milliseconds since_start) {
        return DeviceClock::time_point{} + std::chrono::hours(1) + since_start;
    }
    SleepingDevice device;
};

TEST_F(PaceWait, FlatOutNeverWaitsNorReadsTheClock) {
    Pace pace(kFlatOut, fake_now);
    clock_reads = 0;
    for (int i = 0; i < 100; ++i) {
        pace.hold(device);
    }
    EXPECT_EQ(device.waits, 0);
    EXPECT_EQ(clock_reads, 0);
}

// Ten generations a second for five seconds of the fake clock, each sweep taking 2 ms: one
// sleep per generation, each to the exact moment the next one is due.
TEST_F(PaceWait, EachWaitIsOneSleepToTheMomentTheNextGenerationIsDue) {
    Pace pace(10, fake_now);
    for (int generation = 1; generation <= 50; ++generation) {
        fake_time += milliseconds(2); // the sweep
        pace.hold(device);
        ASSERT_EQ(device.waits, generation);
        EXPECT_EQ(device.deadlines.back(), at(milliseconds(100 * generation)));
        EXPECT_EQ(fake_time, at(milliseconds(100 * generation)));
    }
}

// A device whose sleep ends now and then before the deadline is simply put back to sleep: the
// wake-ups are its own, never a loop that spins.
TEST_F(PaceWait, ADeviceThatWakesEarlyIsPutBackToSleep) {
    device.wakes_every = milliseconds(30);
    Pace pace(10, fake_now);
    fake_time += milliseconds(10);
    pace.hold(device);
    EXPECT_EQ(device.waits, 3); // 10 -> 40 -> 70 -> 100 ms
    EXPECT_EQ(fake_time, at(milliseconds(100)));
}

TEST_F(PaceWait, AKeyPauseOrCloseEndsTheWaitAtOnceAndThePaceCountsAfresh) {
    const std::function<void()> events[] = {
        [] { keyboard_push(*ascii_keystroke('g')); },
        [] { keyboard_pause_pressed(); },
        [this] { device.closing = true; },
    };
    for (const auto& event : events) {
        SetUp();
        device = SleepingDevice{};
        device.event = event;
        Pace pace(0.2, fake_now); // five seconds a generation
        device.event_at = at(milliseconds(1234));
        pace.hold(device);
        EXPECT_EQ(device.waits, 1);
        EXPECT_EQ(fake_time, at(milliseconds(1234))) << "the wait ended as the event came";
        keyboard_clear();
        device.closing = false;
        pace.hold(device); // the next generation is due five seconds after the event
        EXPECT_EQ(fake_time, at(milliseconds(6234)));
    }
}

TEST_F(PaceWait, AKeyAlreadyWaitingMeansNoWait) {
    Pace pace(10, fake_now);
    keyboard_push(*ascii_keystroke('x'));
    pace.hold(device);
    EXPECT_EQ(device.waits, 0);
}

// Sweeps slower than the pace run back to back; after a stall the pace goes on from the stall
// with a full period, without a burst of sweeps to catch up.
TEST_F(PaceWait, SlowSweepsRunFlatOutAndAStallBringsNoBurst) {
    Pace pace(10, fake_now);
    for (int i = 0; i < 5; ++i) {
        fake_time += milliseconds(150);
        pace.hold(device);
    }
    EXPECT_EQ(device.waits, 0) << "every sweep is longer than a period";
    fake_time += milliseconds(3000); // a stall
    pace.hold(device);
    const DeviceClock::time_point stall_end = fake_time;
    EXPECT_EQ(device.waits, 0);
    fake_time += milliseconds(2); // a fast sweep again
    pace.hold(device);
    EXPECT_EQ(device.waits, 1);
    EXPECT_EQ(fake_time, stall_end + milliseconds(100)) << "one period after the stall ended";
}

// At a thousand a second, sweeps held up for a moment by a busy machine catch up on the
// count, within a display refresh; a longer stall starts it afresh.
TEST_F(PaceWait, AtFastPacesAShortHoldUpIsMadeUpAndALongOneIsNot) {
    Pace pace(1000, fake_now);
    fake_time += std::chrono::microseconds(100);
    pace.hold(device);                                             // to 1 ms
    fake_time += milliseconds(5) + std::chrono::microseconds(100); // held up
    for (int i = 0; i < 5; ++i) {
        pace.hold(device);
        fake_time += std::chrono::microseconds(100);
    }
    EXPECT_EQ(device.waits, 1) << "five sweeps make up the five periods lost";
    pace.hold(device);
    EXPECT_EQ(device.waits, 2);
    EXPECT_EQ(fake_time, at(milliseconds(7))) << "back on the count";
    fake_time += milliseconds(50); // a stall longer than a display refresh
    pace.hold(device);
    const DeviceClock::time_point stall_end = fake_time;
    fake_time += std::chrono::microseconds(100);
    pace.hold(device);
    EXPECT_EQ(device.waits, 3);
    EXPECT_EQ(fake_time, stall_end + milliseconds(1));
}

SleepingDevice* system_device = nullptr;
std::unique_ptr<Device> open_sleeping_device(const FrameView&, int& error) {
    error = grOk;
    auto device = std::make_unique<SleepingDevice>();
    system_device = device.get();
    return device;
}

// The whole system at 50 generations a second, a key typed 1.99 s after graphics start-up:
// exactly 100 sweeps ran, each followed by one poll and one sleep.
TEST_F(PaceWait, TheSystemSweepsOncePerPeriodAndSleepsBetween) {
    set_pace(50, fake_now);
    ASSERT_TRUE(testing::enter_mode(1, open_sleeping_device)); // the pace starts afresh here
    system_device->event_at = fake_time + milliseconds(1990);
    FILTER filter{};
    seed_screen(140, 80, 160, 100);
    EXPECT_EQ(do_ca(140, 80, 160, 100, &filter), 'x');
    EXPECT_EQ(sweeps_done(), 100u);
    EXPECT_EQ(key_polls(), 100u);
    EXPECT_EQ(system_device->polls, 100);
    EXPECT_EQ(system_device->waits, 100);
    restorecrtmode();
}

// A stop requested at a poll is taken there, without the wait that poll would have made, and
// ends the sweeps as Esc does; Pause pressed at the same poll holds nothing either.
TEST_F(PaceWait, AStopRequestedAtAPollEndsTheSweepsThereWithoutAWait) {
    set_pace(50, fake_now);
    ASSERT_TRUE(testing::enter_mode(1, open_sleeping_device));
    system_device->at_poll = [](int poll) {
        if (poll == 7) {
            keyboard_pause_pressed();
            request_stop();
        }
    };
    FILTER filter{};
    seed_screen(140, 80, 160, 100);
    EXPECT_EQ(do_ca(140, 80, 160, 100, &filter), 27);
    EXPECT_EQ(sweeps_done(), 7u);
    EXPECT_EQ(system_device->waits, 6) << "one wait after each of the first six sweeps";
    restorecrtmode();
}

} // namespace
} // namespace ca32k
