// The live view in front of a device: each generation handed to the tool once and in order, a
// pace that changes nothing the system computes, and Pause with the step key.
#include "platform/headless/headless_device.h"
#include "platform/headless/key_script.h"
#include "platform/kit/keycodes.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/sweep_count.h"
#include "run/headless_run.h"

#include <gtest/gtest.h>

namespace {

ca32k::HeadlessRun run_with_keys(const char* keys, std::uint64_t generations) {
    ca32k::HeadlessRun run;
    run.arguments = {"/V1", "/R11", "/W0.25"};
    run.generations = generations;
    std::string error;
    EXPECT_TRUE(ca32k::parse_key_script(keys, run.keys, error)) << error;
    return run;
}

TEST(PacedView, ComputesExactlyWhatAnUnpacedRunDoes) {
    const ca32k::HeadlessRun unpaced = run_with_keys("0:x,5:g,11:x,17:G,17:y", 30);
    const ca32k::HeadlessResult expected = ca32k::run_headless(unpaced);
    for (const double rate : {5000.0, 400.0}) {
        ca32k::HeadlessRun paced = unpaced;
        paced.view = ca32k::open_headless_device;
        paced.rate = rate;
        const ca32k::HeadlessResult result = ca32k::run_headless(paced);
        EXPECT_TRUE(result.stopped);
        EXPECT_EQ(result.sweeps, expected.sweeps) << rate;
        EXPECT_TRUE(result.screen == expected.screen) << "at " << rate << " generations a second";
    }
}

TEST(PacedView, HandsEachGenerationOverOnceInOrderAndCanStopAtOne) {
    ca32k::HeadlessRun run = run_with_keys("3:g", 10);
    run.view = ca32k::open_headless_device;
    run.rate = 2000;
    std::vector<std::uint64_t> seen;
    run.on_generation = [&seen](std::uint64_t generation) {
        seen.push_back(generation);
        if (generation == 6) {
            ca32k::request_stop();
        }
    };
    const ca32k::HeadlessResult result = ca32k::run_headless(run);
    EXPECT_EQ(seen, (std::vector<std::uint64_t>{0, 1, 2, 3, 4, 5, 6}));
    EXPECT_TRUE(result.stopped);
    EXPECT_EQ(result.sweeps, 6u);
    EXPECT_EQ(result.exit_code, 0) << "the run loop ended as after Esc";
    EXPECT_TRUE(result.screen == ca32k::run_headless(run_with_keys("3:g", 6)).screen);
}

// A device whose user presses Pause after sweep 5 and then types while the run is held.
struct PauseScript {
    std::vector<std::vector<std::uint16_t>> typed_at_each_wait; // then Pause again
    std::vector<std::uint64_t> waits;                           // sweeps done at each wait
};
PauseScript pause_script;

constexpr ca32k::DeviceKey kPause{true, 0};

class PausingDevice final : public ca32k::Device {
  public:
    void poll(ca32k::DeviceInput& input) override {
        if (ca32k::sweeps_done() == 5) {
            input.keys.push_back(kPause);
        }
    }
    void wait(ca32k::DeviceClock::time_point, ca32k::DeviceInput& input) override {
        const std::size_t wait = pause_script.waits.size();
        pause_script.waits.push_back(ca32k::sweeps_done());
        if (wait < pause_script.typed_at_each_wait.size()) {
            for (const std::uint16_t keystroke : pause_script.typed_at_each_wait[wait]) {
                input.keys.push_back({false, keystroke});
            }
        } else {
            input.keys.push_back(kPause);
        }
    }
};

std::unique_ptr<ca32k::Device> open_pausing_device(const ca32k::FrameView&, int& error) {
    error = 0;
    return std::make_unique<PausingDevice>();
}

TEST(PacedView, PauseHoldsTheRunAndTheStepKeyLetsOneSweepThrough) {
    const std::uint16_t dot = *ca32k::ascii_keystroke('.');
    const std::uint16_t x = *ca32k::ascii_keystroke('x');
    struct Case {
        bool step_mode;
        std::vector<std::uint64_t> waits;
    };
    // Three steps (one typed together with x), then x alone, then Pause lets the run go on.
    // Without step mode every '.' is discarded like any other key.
    for (const Case& c : {Case{true, {5, 6, 7, 8, 8}}, Case{false, {5, 5, 5, 5, 5}}}) {
        pause_script = PauseScript{{{dot}, {dot}, {x, dot}, {x}}, {}};
        ca32k::HeadlessRun run = run_with_keys("", 12);
        run.view = open_pausing_device;
        run.step_key = c.step_mode;
        const ca32k::HeadlessResult result = ca32k::run_headless(run);
        EXPECT_EQ(pause_script.waits, c.waits) << "step mode " << c.step_mode;
        EXPECT_EQ(result.sweeps, 12u);
        EXPECT_TRUE(result.screen == ca32k::run_headless(run_with_keys("", 12)).screen)
            << "a key typed during the pause reached the system";
        EXPECT_FALSE(ca32k::keyboard_paused());
    }
}

} // namespace
