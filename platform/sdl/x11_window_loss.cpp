#include "platform/sdl/x11_window_loss.h"

#include <X11/Xlib.h>

#include <cstdio>
#include <unistd.h>

namespace ca32k {

namespace {

constexpr int kStoppedExitCode = 0;
XErrorHandler previous_handler = nullptr;
bool installed = false;

// A lent window is the only window or drawable of ours that can vanish.
int end_when_window_gone(Display* display, XErrorEvent* error) {
    if (error->error_code == BadWindow || error->error_code == BadDrawable) {
        std::fflush(stdout);
        _exit(kStoppedExitCode);
    }
    return previous_handler != nullptr ? previous_handler(display, error) : 0;
}

} // namespace

void end_process_when_window_lost() {
    if (!installed) {
        previous_handler = XSetErrorHandler(end_when_window_gone);
        installed = true;
    }
}

void stop_ending_process_when_window_lost() {
    if (installed) {
        XSetErrorHandler(previous_handler);
        installed = false;
    }
}

} // namespace ca32k
