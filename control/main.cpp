#include "control/main.h"

#include "control/command_line.h"
#include "control/graphics_startup.h"
#include "control/run_loop.h"
#include "display/graphics_layer.h"
#include "system/globals.h"

#include <cstdint>

namespace ca32k {

void start_graphics() {
    init_graphics();
    maxcolors = static_cast<std::int16_t>(getmaxcolor());
    maxx = static_cast<std::int16_t>(getmaxx());
    maxy = static_cast<std::int16_t>(getmaxy());
}

void main(int argc, const char* const* argv) {
    const int rseed = read_command_line(argc, argv);
    start_graphics();
    run_loop(rseed);
}

} // namespace ca32k
