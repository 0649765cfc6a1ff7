// The pace: CA32K_RATE's forms, the window's title, and the wait between two sweeps on an
// injected clock, so that what the wait does is counted exactly (no wall clock).
#include "automaton/seeding.h"
#include "automaton/sweep.h"
#include "display/graphics_layer.h"
#include "platform/kit/keycodes.h"
#include "platform/kit/run_title.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/pace.h"
#include "platform/pc/run.h"
#include "platform/pc/settings.h"
#include "platform/pc/sweep_count.h"
#include "support/headless_screen.h"
#include "support/rate_texts.h"
#include "system/globals.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace ca32k {
namespace {

using std::chrono::milliseconds;

// The texts that every reader of a rate takes and refuses alike (tests/support/rate_texts.txt).
TEST(RateSetting, TheOneGrammarOfARate) {
    const std::vector<testing::RateText> texts = testing::rate_texts();
    ASSERT_GE(texts.size(), 30u);
    for (const testing::RateText& rate : texts) {
        const std::optional<double> parsed = parse_rate(rate.text);
        ASSERT_EQ(parsed.has_value(), rate.taken) << "'" << rate.text << "'";
        if (rate.taken) {
            EXPECT_DOUBLE_EQ(*parsed, rate.value == "max" ? kFlatOut : std::stod(rate.value))
                << rate.text;
        }
    }
}

TEST(RateSetting, RefusesBlanks) {
    for (const char* text : {" 60", "60 ", "6 0", "max ", "\t1"}) {
        EXPECT_FALSE(parse_rate(text).has_value()) << "'" << text << "'";
    }
}

TEST(RateSetting, TheErrorLineNamesTheVariableAndWhatItTakes) {
    EXPECT_EQ(setting_error(setting("CA32K_RATE"), "fast"),
              "CA32K_RATE=fast is not a number of generations a second from 0.01 to 1000000, nor "
              "max");
    EXPECT_EQ(rate_range_text(), "0.01 to 1000000");
}

TEST(WindowTitle, NamesTheModeSeedGenerationAndPaceAndAHold) {
    struct Case {
        int width, height, seed;
        std::uint64_t generation;
        double rate;
        bool held;
        const char* title;
    };
    for (const Case& c : {
             Case{640, 480, 7, 1234, 60, false, "ca32k 640×480 /R7 · generation 1234 · 60/s"},
             Case{320, 200, -1, 0, kFlatOut, false, "ca32k 320×200 /R-1 · generation 0 · max"},
             Case{800, 600, 1, 5, 0.5, false, "ca32k 800×600 /R1 · generation 5 · 0.5/s"},
             Case{320, 200, 3, 9, 1e6, false, "ca32k 320×200 /R3 · generation 9 · 1000000/s"},
             Case{320, 200, 3, 9, 100.0 / 3, false,
                  "ca32k 320×200 /R3 · generation 9 · 33.33333/s"},
             Case{640, 480, 7, 1234, 60, true,
                  "ca32k 640×480 /R7 · generation 1234 · 60/s · paused"},
             Case{320, 200, 1, 3, kFlatOut, true,
                  "ca32k 320×200 /R1 · generation 3 · max · paused"},
         }) {
        EXPECT_EQ(run_title(c.width, c.height, c.seed, c.generation, c.rate, c.held), c.title);
    }
}

// The injected clock: it moves only when the device below lets time pass.
DeviceClock::time_point fake_time{};
int clock_reads = 0;
DeviceClock::time_point fake_now() {
    ++clock_reads;
    return fake_time;
}

using Typing = std::function<void(DeviceInput&)>;
const Typing kKey = [](DeviceInput& input) {
    input.keys.push_back({false, *ascii_keystroke('x')});
};
const Typing kPause = [](DeviceInput& input) { input.keys.push_back({true, 0}); };
const Typing kClose = [](DeviceInput& input) { input.close = true; };

// A device that sleeps by moving the fake clock: to the deadline, or to the moment its user
// does the next thing (types, presses Pause, closes), or, with `wakes_every`, at most that long
// at a time, as a device whose own thread wakes it now and then would.
class SleepingDevice final : public Device {
  public:
    void poll(DeviceInput& input) override {
        ++polls;
        if (at_poll) {
            at_poll(polls, input);
        }
    }
    void wait(DeviceClock::time_point deadline, DeviceInput& input) override {
        ++waits;
        deadlines.push_back(deadline);
        DeviceClock::time_point wake = deadline;
        if (wakes_every) {
            wake = std::min(wake, fake_time + *wakes_every);
        }
        if (!user.empty() && user.front().first <= wake) {
            fake_time = std::max(fake_time, user.front().first);
            user.front().second(input);
            user.erase(user.begin());
            return;
        }
        if (wake == DeviceClock::time_point::max()) {
            ADD_FAILURE() << "a wait for ever";
            input.close = true;
            return;
        }
        fake_time = wake;
    }

    int polls = 0;
    int waits = 0;
    std::vector<DeviceClock::time_point> deadlines;
    std::optional<DeviceClock::duration> wakes_every;
    std::vector<std::pair<DeviceClock::time_point, Typing>> user; // in time order
    std::function<void(int poll, DeviceInput& input)> at_poll;
};

SleepingDevice* device = nullptr;
std::unique_ptr<Device> open_sleeping_device(const FrameView&, int& error) {
    error = grOk;
    auto opened = std::make_unique<SleepingDevice>();
    device = opened.get();
    return opened;
}

// The keyboard service at a pace on the fake clock, the sleeping device open: each bioskey(1)
// is the key poll after a sweep.
class PaceWait : public ::testing::Test {
  protected:
    void SetUp() override { fake_time = DeviceClock::time_point{} + std::chrono::hours(1); }
    void TearDown() override { restorecrtmode(); }

    static void start(double rate) {
        RunSetup run;
        run.device = open_sleeping_device;
        run.rate = rate;
        run.clock = fake_now;
        ASSERT_TRUE(testing::enter_mode(1, std::move(run))); // the pace starts afresh here
        clock_reads = 0;
    }
    static DeviceClock::time_point at(milliseconds since_start) {
        return DeviceClock::time_point{} + std::chrono::hours(1) + since_start;
    }
};

TEST_F(PaceWait, FlatOutNeverWaitsNorReadsTheClock) {
    start(kFlatOut);
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(bioskey(1), 0);
    }
    EXPECT_EQ(device->waits, 0);
    EXPECT_EQ(clock_reads, 0);
}

// Ten generations a second for five seconds of the fake clock, each sweep taking 2 ms: one
// sleep per generation, each to the exact moment the next one is due.
TEST_F(PaceWait, EachWaitIsOneSleepToTheMomentTheNextGenerationIsDue) {
    start(10);
    for (int generation = 1; generation <= 50; ++generation) {
        fake_time += milliseconds(2); // the sweep
        EXPECT_EQ(bioskey(1), 0);
        ASSERT_EQ(device->waits, generation);
        EXPECT_EQ(device->deadlines.back(), at(milliseconds(100 * generation)));
        EXPECT_EQ(fake_time, at(milliseconds(100 * generation)));
    }
}

// A device whose sleep ends now and then before the deadline is simply put back to sleep: the
// wake-ups are its own, never a loop that spins.
TEST_F(PaceWait, ADeviceThatWakesEarlyIsPutBackToSleep) {
    start(10);
    device->wakes_every = milliseconds(30);
    fake_time += milliseconds(10);
    bioskey(1);
    EXPECT_EQ(device->waits, 3); // 10 -> 40 -> 70 -> 100 ms
    EXPECT_EQ(fake_time, at(milliseconds(100)));
}

// At five seconds a generation, a key typed 1.234 s in ends the wait as it comes, and the next
// generation is due five seconds after it; Pause ends it too, and holds the program until
// pressed again, from which the pace counts afresh.
TEST_F(PaceWait, AKeyOrPauseEndsTheWaitAtOnceAndThePaceCountsAfresh) {
    start(0.2);
    device->user = {{at(milliseconds(1234)), kKey}};
    EXPECT_EQ(bioskey(1), *ascii_keystroke('x'));
    EXPECT_EQ(device->waits, 1);
    EXPECT_EQ(fake_time, at(milliseconds(1234))) << "the wait ended as the key came";
    bioskey(0);
    EXPECT_EQ(bioskey(1), 0);
    EXPECT_EQ(fake_time, at(milliseconds(6234)));

    device->user = {{at(milliseconds(7000)), kPause}, {at(milliseconds(9000)), kPause}};
    EXPECT_EQ(bioskey(1), 0);
    EXPECT_EQ(fake_time, at(milliseconds(9000))) << "held from Pause to Pause";
    EXPECT_FALSE(keyboard_paused());
    EXPECT_EQ(bioskey(1), 0);
    EXPECT_EQ(fake_time, at(milliseconds(14000)));
}

TEST_F(PaceWait, ACloseEndsTheWaitAtOnceAndReadsAsEsc) {
    start(0.2);
    device->user = {{at(milliseconds(1234)), kClose}};
    EXPECT_EQ(bioskey(1), 0x011B);
    EXPECT_EQ(device->waits, 1);
    EXPECT_EQ(fake_time, at(milliseconds(1234)));
}

TEST_F(PaceWait, AKeyAlreadyWaitingMeansNoWait) {
    start(10);
    keyboard_push(*ascii_keystroke('x'));
    bioskey(1);
    EXPECT_EQ(device->waits, 0);
}

// Sweeps slower than the pace run back to back; after a stall the pace goes on from the stall
// with a full period, without a burst of sweeps to catch up.
TEST_F(PaceWait, SlowSweepsRunFlatOutAndAStallBringsNoBurst) {
    start(10);
    for (int i = 0; i < 5; ++i) {
        fake_time += milliseconds(150);
        bioskey(1);
    }
    EXPECT_EQ(device->waits, 0) << "every sweep is longer than a period";
    fake_time += milliseconds(3000); // a stall
    bioskey(1);
    const DeviceClock::time_point stall_end = fake_time;
    EXPECT_EQ(device->waits, 0);
    fake_time += milliseconds(2); // a fast sweep again
    bioskey(1);
    EXPECT_EQ(device->waits, 1);
    EXPECT_EQ(fake_time, stall_end + milliseconds(100)) << "one period after the stall ended";
}

// At a thousand a second, sweeps held up for a moment by a busy machine catch up on the
// count, within a display refresh; a longer stall starts it afresh.
TEST_F(PaceWait, AtFastPacesAShortHoldUpIsMadeUpAndALongOneIsNot) {
    start(1000);
    fake_time += std::chrono::microseconds(100);
    bioskey(1);                                                    // to 1 ms
    fake_time += milliseconds(5) + std::chrono::microseconds(100); // held up
    for (int i = 0; i < 5; ++i) {
        bioskey(1);
        fake_time += std::chrono::microseconds(100);
    }
    EXPECT_EQ(device->waits, 1) << "five sweeps make up the five periods lost";
    bioskey(1);
    EXPECT_EQ(device->waits, 2);
    EXPECT_EQ(fake_time, at(milliseconds(7))) << "back on the count";
    fake_time += milliseconds(50); // a stall longer than a display refresh
    bioskey(1);
    const DeviceClock::time_point stall_end = fake_time;
    fake_time += std::chrono::microseconds(100);
    bioskey(1);
    EXPECT_EQ(device->waits, 3);
    EXPECT_EQ(fake_time, stall_end + milliseconds(1));
}

// The whole system at 50 generations a second, a key typed 1.99 s after graphics start-up:
// exactly 100 sweeps ran, each followed by one poll and one sleep.
TEST_F(PaceWait, TheSystemSweepsOncePerPeriodAndSleepsBetween) {
    start(50);
    device->user = {{fake_time + milliseconds(1990), kKey}};
    FILTER filter{};
    seed_screen(140, 80, 160, 100);
    EXPECT_EQ(do_ca(140, 80, 160, 100, &filter), 'x');
    EXPECT_EQ(sweeps_done(), 100u);
    EXPECT_EQ(key_polls(), 100u);
    EXPECT_EQ(device->polls, 100);
    EXPECT_EQ(device->waits, 100);
}

// A stop requested at a poll is taken there, without the wait that poll would have made, and
// ends the sweeps as Esc does; Pause pressed at the same poll holds nothing either.
TEST_F(PaceWait, AStopRequestedAtAPollEndsTheSweepsThereWithoutAWait) {
    start(50);
    device->at_poll = [](int poll, DeviceInput& input) {
        if (poll == 7) {
            kPause(input);
            request_stop();
        }
    };
    FILTER filter{};
    seed_screen(140, 80, 160, 100);
    EXPECT_EQ(do_ca(140, 80, 160, 100, &filter), 27);
    EXPECT_EQ(sweeps_done(), 7u);
    EXPECT_EQ(device->waits, 6) << "one wait after each of the first six sweeps";
}

} // namespace
} // namespace ca32k
