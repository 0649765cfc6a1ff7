/*
 * Runs the whole system once from a HeadlessRun and gathers the outcome. The description becomes a
 * RunSetup and a command line for start_run; only if that succeeds does run_loop play the sweeps,
 * after which times, counts and screen are read from the system's shared state.
 */
#include "run/headless_run.h"

#include "control/main.h"
#include "control/run_loop.h"
#include "display/graphics_layer.h"
#include "platform/headless/headless_device.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/sweep_count.h"

namespace ca32k {

HeadlessResult run_headless(const HeadlessRun& run) {
    RunSetup setup;
    setup.device = run.view != nullptr ? run.view : open_headless_device;
    setup.rate = run.rate;
    setup.step_mode = run.step_key;
    setup.keys = run.keys;
    // The callback comes before the limit, so with 100 generations it still sees generation 100
    // before the stop is requested.
    setup.at_generation = [on_generation = run.on_generation, limited = !run.until_end,
                           generations = run.generations](std::uint64_t generation) {
        if (on_generation) {
            on_generation(generation);
        }
        if (limited && generation >= generations) {
            request_stop();
        }
    };

    // These pointers borrow the strings in run.arguments, which must outlive their use.
    std::vector<const char*> argv{"ca32k"};
    for (const std::string& argument : run.arguments) {
        argv.push_back(argument.c_str());
    }
    HeadlessResult result;
    const RunStart start = start_run(std::move(setup), static_cast<int>(argv.size()), argv.data());
    result.exit_code = start.exit_code;
    result.started = start.exit_code == 0;
    if (result.started) {
        const DeviceClock::time_point system_start = DeviceClock::now();
        result.exit_code = run_loop(start.rseed);
        // Measured to the end of the last key poll, so later work is not counted.
        result.wall_time = last_key_poll_end() - system_start;
        result.system_time = result.wall_time - time_in_key_polls();
        result.stopped = stop_requested();
        result.sweeps = sweeps_done();
        result.screen = copy_of(screen_frame());
        result.window_cells = static_cast<std::uint64_t>(compute_window().cells());
    }
    return result;
}

} // namespace ca32k
