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

RunStart start_run(RunSetup run, int argc, const char* const* argv) {
    reset_globals();
    RunStart start;
    start.rseed = read_command_line(argc, argv);
    run.seed = start.rseed;
    set_run(std::move(run));
    start.exit_code = try_init_graphics();
    if (start.exit_code == 0) {
        maxcolors = static_cast<std::int16_t>(getmaxcolor());
        maxx = static_cast<std::int16_t>(getmaxx());
        maxy = static_cast<std::int16_t>(getmaxy());
    }
    return start;
}

void main(const RunSetup& run, int argc, const char* const* argv) {
    const RunStart start = start_run(run, argc, argv);
    exit_process(start.exit_code != 0 ? start.exit_code : run_loop(start.rseed));
}

} // namespace ca32k
