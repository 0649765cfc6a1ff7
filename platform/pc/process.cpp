#include "platform/pc/process.h"

#include "platform/pc/graphics.h"

#include <cstdio>
#include <cstdlib>

namespace ca32k {

namespace {
void exit_normally(int code) {
    std::exit(code);
}
ExitHandler exit_handler = exit_normally;
} // namespace

void set_exit_handler(ExitHandler handler) {
    exit_handler = handler != nullptr ? handler : exit_normally;
}

void exit_process(int code) {
    if (in_graphics_mode()) {
        restorecrtmode(); // a device left open could leave a terminal or a window behind
    }
    std::fflush(stdout);
    exit_handler(code);
    std::abort(); // a handler must not return
}

} // namespace ca32k
