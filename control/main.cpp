#include "control/main.h"

#include "control/command_line.h"
#include "control/graphics_startup.h"
#include "control/run_loop.h"
#include "display/graphics_layer.h"
#include "platform/pc/process.h"
#include "system/globals.h"

#include <cstdint>

namespace ca32k {

namespace {
void record_screen_extent() {
    maxcolors = static_cast<std::int16_t>(getmaxcolor());
    maxx = static_cast<std::int16_t>(getmaxx());
    maxy = static_cast<std::int16_t>(getmaxy());
}
} // namespace

void start_graphics() {
    init_graphics();
    record_screen_extent();
}

int try_start_graphics() {
    const int code = try_init_graphics();
    if (code == 0) {
        record_screen_extent();
    }
    return code;
}

void main(int argc, const char* const* argv) {
    const int rseed = read_command_line(argc, argv);
    start_graphics();
    exit_process(run_loop(rseed));
}

} // namespace ca32k
