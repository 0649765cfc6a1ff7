/*
 * Carries out one run of the system in this process and collects its exit code, sweep count,
 * screen and times. The generation device is installed before graphics start, so that it is the
 * one opened; the command line is read before that, and the run loop comes last. The device's
 * callback ends a limited run by requesting a stop, and the same flag is read afterwards to fill
 * result.stopped.
 */
#include "tools/headless_run.h"

#include "automaton/seeding.h"
#include "control/command_line.h"
#include "control/main.h"
#include "control/run_loop.h"
#include "display/graphics_layer.h"
#include "platform/kit/run_title.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/pace.h"
#include "platform/pc/sweep_count.h"
#include "system/globals.h"
#include "tools/generation_device.h"

namespace ca32k {

namespace {
using Clock = std::chrono::steady_clock;
}

HeadlessResult run_headless(const HeadlessRun& run) {
    reset_globals();
    HeadlessScript script;
    script.keys = run.keys;
    use_headless_device(script);

    const bool limited = !run.until_end;
    GenerationDeviceSettings device;
    device.shown_on = run.view != nullptr ? run.view : open_headless_device;
    device.step_key = run.view != nullptr;
    // Copies are captured, not a reference to run, since the callback stays in the device settings
    // after this function returns.
    device.at_generation = [on_generation = run.on_generation, limited,
                            generations = run.generations](std::uint64_t generation) {
        if (on_generation) {
            on_generation(generation);
        }
        // With generations = 100 the poll that reports 100 asks for the stop; a count already past
        // the limit does so too.
        if (limited && generation >= generations) {
            request_stop();
        }
    };
    use_generation_device(std::move(device));
    set_pace(run.rate);

    std::vector<const char*> argv{"ca32k"};
    for (const std::string& argument : run.arguments) {
        argv.push_back(argument.c_str());
    }
    HeadlessResult result;
    keyboard_clear();
    const int rseed = read_command_line(static_cast<int>(argv.size()), argv.data());
    set_title_seed(rseed);
    result.exit_code = try_start_graphics();
    result.started = result.exit_code == 0;
    if (result.started) {
        // With a limit of 0 no sweep may happen, so the run loop is not entered at all.
        const bool first_pattern_only = limited && run.generations == 0;
        if (first_pattern_only || run.on_generation) {
            begin_run(rseed); // generation 0: the run loop's steps before its first sweep
            seed_screen(compute_window());
            if (run.on_generation) {
                run.on_generation(0);
            }
        }
        if (first_pattern_only || stop_requested()) {
            restorecrtmode();
        } else {
            const Clock::time_point system_start = Clock::now();
            const std::chrono::nanoseconds device_time_at_start = generation_device_time();
            result.exit_code = run_loop(rseed); // paints the first pattern again, the same
            result.wall_time = generation_device_closed() - system_start;
            // Only device time added since system_start is taken off: 5 s of wall time with the
            // counter going from 1 s to 3 s leaves 3 s.
            result.system_time =
                result.wall_time - (generation_device_time() - device_time_at_start);
        }
        result.stopped = first_pattern_only || stop_requested();
        result.sweeps = sweeps_done();
        result.screen = copy_of(screen_frame());
        result.window_cells = static_cast<std::uint64_t>(compute_window().cells());
    }
    // Reached after a failed graphics start as well, so run.rate does not outlast the call.
    set_pace(kFlatOut);
    return result;
}

} // namespace ca32k
