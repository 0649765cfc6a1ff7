// A whole run of the system in this process, for the tools and the tests: headless, or live on a
// display, with the screen it ended with kept.
#pragma once

#include "platform/kit/screen_copy.h"
#include "platform/pc/device.h"
#include "platform/pc/run.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ca32k {

struct HeadlessRun {
    std::vector<std::string> arguments; // the command line after the program name, e.g. "/V1"
    std::uint64_t generations = 100;    // stop once this many sweeps have completed in all
    bool until_end = false; // ignore `generations`: run until the system ends (Esc, a close)
    KeyScript keys;         // keystrokes due after N sweeps, typed by the headless device
    // Called with the screen holding generation N: 0 once the first pattern is painted, then
    // at the key poll after each sweep, before that poll looks at the keyboard. It may request a
    // stop (platform/pc/keyboard.h) to end the run there, at the generation it was given.
    std::function<void(std::uint64_t generation)> on_generation;
    // Shows the run on this device instead of the headless one (which `keys` feed); null:
    // headless.
    DeviceOpener view = nullptr;
    bool step_key = false; // while paused, '.' steps one generation (the keyboard's step mode)
    double rate = 0;       // the pace, generations a second (platform/pc/pace.h); 0: flat out
};

struct HeadlessResult {
    bool stopped = false; // the run reached its generations, or on_generation stopped it
    int exit_code = 0;    // 0 after Esc or a stop, else the start-up's (1, or 255)
    bool started = false; // graphics mode came on: the screen below is the run's
    std::uint64_t sweeps = 0;
    ScreenCopy screen;              // the screen the run ended with
    std::uint64_t window_cells = 0; // cells one sweep computes
    // The time the system itself ran from the first pattern on: seeding and sweeps, without
    // on_generation, the pacing, pauses or presenting.
    std::chrono::nanoseconds system_time{0};
    // The same span by the wall clock, the device's presenting and the pacing included.
    std::chrono::nanoseconds wall_time{0};
};

HeadlessResult run_headless(const HeadlessRun& run);

} // namespace ca32k
