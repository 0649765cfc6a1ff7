#include "control/main.h"

#include "control/command_line.h"
#include "control/graphics_startup.h"
#include "control/run_loop.h"
#include "display/graphics_layer.h"
#include "platform/pc/process.h"
#include "system/globals.h"

#include <cstdint>
#include <utility>

namespace ca32k {

namespace {

// What every run does before graphics mode starts: every setting afresh, the command line read,
// the run put in place with its seed. Returns the seed.
int prepare_run(RunSetup run, int argc, const char* const* argv) {
    reset_globals();
    const int rseed = read_command_line(argc, argv);
    run.seed = rseed;
    set_run(std::move(run));
    return rseed;
}

// The screen's extent and colour range, once graphics mode is on.
void record_screen() {
    maxcolors = static_cast<std::int16_t>(getmaxcolor());
    maxx = static_cast<std::int16_t>(getmaxx());
    maxy = static_cast<std::int16_t>(getmaxy());
}

} // namespace

RunStart start_run(RunSetup run, int argc, const char* const* argv) {
    RunStart start;
    start.rseed = prepare_run(std::move(run), argc, argv);
    start.exit_code = try_init_graphics();
    if (start.exit_code == 0) {
        record_screen();
    }
    return start;
}

void main(const RunSetup& run, int argc, const char* const* argv) {
    const int rseed = prepare_run(run, argc, argv);
    init_graphics(); // ends the process itself on a failed start-up (1) or a bad choice (255)
    record_screen();
    const int code = run_loop(rseed);
    if (run.at_end) {
        run.at_end();
    }
    exit_process(code);
}

} // namespace ca32k
