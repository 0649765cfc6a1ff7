/*
 * Asks the X server, over a connection opened just for this, whether a window's attributes can be
 * read, with an error handler that notes a failure instead of ending the process.
 */
#include "platform/sdl/x11_window_check.h"

#include <X11/Xlib.h>

namespace ca32k {

namespace {
bool request_failed = false;
int note_error(Display*, XErrorEvent*) {
    request_failed = true;
    return 0;
}
} // namespace

bool x11_window_exists(std::uint32_t id) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return false;
    }
    request_failed = false;
    XErrorHandler previous = XSetErrorHandler(note_error);
    XWindowAttributes attributes;
    const bool found = XGetWindowAttributes(display, id, &attributes) != 0;
    // Brings in errors still on their way while note_error is installed, before the previous
    // handler returns.
    XSync(display, False);
    XSetErrorHandler(previous);
    XCloseDisplay(display);
    return found && !request_failed;
}

} // namespace ca32k
