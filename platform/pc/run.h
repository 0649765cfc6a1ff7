// What a run of the system in this process is, apart from its command line: where it is shown,
// at which pace, what the window's title names, whether the step key works, which keystrokes a
// script types and what a tool is shown of each generation. The entry points and tools fill one
// in and hand it to start_run (control/main.h), the one way into a run; the platform reads it
// back from there.
#pragma once

#include "platform/pc/device.h"
#include "platform/pc/pace.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>

namespace ca32k {

// Keystrokes that come once N sweeps have completed (N = 0: before the first sweep).
using KeyScript = std::multimap<std::uint64_t, std::uint16_t>;

struct RunSetup {
    // What shows the run: initgraph opens it. Null: graphics mode fails (grNotDetected).
    DeviceOpener device = nullptr;
    // Generations a second (platform/pc/pace.h); kFlatOut: no wait at all. Unset: CA32K_RATE's,
    // read as graphics mode starts, where a bad value is named and fails it (grError).
    std::optional<double> rate = kFlatOut;
    Pace::Now clock = DeviceClock::now; // the pace's clock (tests give one of their own)
    // Whether CA32K_NEW_PATTERN is read as graphics mode starts (the display program: a new
    // pattern every so many minutes, platform/pc/new_pattern.h), where a bad value is named and
    // fails it (grError). Tools never read it.
    bool new_pattern_setting = false;
    // Whether CA32K_RECIPE is read as graphics mode starts (the display program: the line that
    // recreates the last screen, platform/pc/recipe_setting.h), where a bad value is named and
    // fails it (grError).
    bool recipe_setting = false;
    // The seed the run was started with (/R), for the window's title; start_run reads it from
    // the command line.
    int seed = 1;
    // While paused, '.' lets exactly one more sweep run (a tool that shows a run).
    bool step_mode = false;
    // Typed by the headless device (platform/headless); other devices have their users.
    KeyScript keys;
    // Called with the generation on the screen: 0 once the first pattern is painted, then at
    // each key poll, before that poll looks at the keyboard. It may request a stop
    // (platform/pc/keyboard.h) to end the run there, at the generation it was given.
    std::function<void(std::uint64_t generation)> at_generation;
    // Called by main (the programs') once the run loop has ended after Esc or a close, with the
    // device closed (the terminal given back): the display program's line that recreates the
    // last screen.
    std::function<void()> at_end;
};

// The run under way (or the last one); a default RunSetup before any.
const RunSetup& current_run();

// By start_run only.
void set_run(RunSetup run);

} // namespace ca32k
