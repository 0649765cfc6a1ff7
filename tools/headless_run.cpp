#include "tools/headless_run.h"

#include "automaton/seeding.h"
#include "control/command_line.h"
#include "control/globals.h"
#include "control/main.h"
#include "control/run_loop.h"
#include "display/graphics_layer.h"
#include "platform/keyboard.h"
#include "platform/process.h"

namespace ca32k {

namespace {

void copy_screen(HeadlessResult& result) {
    result.width = kernel::width;
    result.height = kernel::height;
    result.pixels.clear();
    result.pixels.reserve(static_cast<std::size_t>(result.width) * result.height);
    for (int y = 0; y < result.height; ++y) {
        const std::uint16_t* row = framebuffer_row(y);
        result.pixels.insert(result.pixels.end(), row, row + result.width);
    }
}

// Generation 0 is the first seeded pattern: the run loop's steps before its first sweep.
void paint_first_pattern(int rseed) {
    int xs = 0;
    int ys = 0;
    int xc = 0;
    int yc = 0;
    begin_run(rseed);
    compute_window(&xs, &ys, &xc, &yc);
    seed_screen(xs, ys, xc, yc);
}

} // namespace

HeadlessResult run_headless(const HeadlessRun& run) {
    reset_globals();
    set_exit_handler(throw_process_exit);
    HeadlessScript script;
    script.keys = run.keys;
    if (run.generations > 0) {
        script.stop_after_polls = run.generations;
    }
    use_headless_device(script);

    std::vector<const char*> argv{"ca32k"};
    for (const std::string& argument : run.arguments) {
        argv.push_back(argument.c_str());
    }
    HeadlessResult result;
    bool started = false;
    keyboard_clear();
    try {
        const int rseed = read_command_line(static_cast<int>(argv.size()), argv.data());
        start_graphics();
        started = true;
        if (run.generations == 0) {
            paint_first_pattern(rseed);
            result.stopped = true;
        } else {
            run_loop(rseed);
        }
    } catch (const HeadlessRunStopped& stop) {
        result.stopped = true;
    } catch (const ProcessExit& exit) {
        result.exit_code = exit.code;
    }
    result.sweeps = key_polls();
    if (started) {
        copy_screen(result);
    }
    if (in_graphics_mode()) {
        restorecrtmode();
    }
    set_exit_handler(nullptr);
    return result;
}

} // namespace ca32k
