#include "platform/sdl/x11_display_loss.h"

#include <X11/Xlib.h>

#include <cerrno> // program_invocation_short_name
#include <cstdio>
#include <unistd.h>

namespace ca32k {

namespace {

constexpr int kDisplayLostExitCode = 1;
XIOErrorHandler previous_handler = nullptr;
bool installed = false;

int end_at_once(Display*) {
    std::fflush(stdout);
    // The program that is running: ca32k, or ca32k-render with --view.
    std::fprintf(stderr, "%s: the display has gone away\n", program_invocation_short_name);
    _exit(kDisplayLostExitCode);
}

} // namespace

void end_process_when_display_lost() {
    if (!installed) {
        previous_handler = XSetIOErrorHandler(end_at_once);
        installed = true;
    }
}

void stop_ending_process_when_display_lost() {
    if (installed) {
        XSetIOErrorHandler(previous_handler);
        installed = false;
    }
}

} // namespace ca32k
