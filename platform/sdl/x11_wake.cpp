#include "platform/sdl/x11_wake.h"

#include "platform/pc/program_name.h"
#include "platform/sdl/x11_window_info.h"

#include <X11/Xlib.h>

#include <cstdio>

namespace ca32k {

bool X11Wake::open(SDL_Window* window) {
    SDL_SysWMinfo info;
    if (!x11_window_info(window, info)) {
        return true; // not X11: SDL wakes its own
    }
    Display* display = info.info.x11.display;
    // An input-only window, never mapped: it shows nothing and takes no input.
    XSetWindowAttributes attributes{};
    const Window own = XCreateWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0,
                                     InputOnly, CopyFromParent, 0, &attributes);
    if (own == None) {
        std::fprintf(stderr, "%s: cannot make a window to wake the window's thread with\n",
                     program_name());
        return false;
    }
    XFlush(display);
    const std::lock_guard lock(mutex_);
    display_ = display;
    window_ = own;
    return true;
}

void X11Wake::close() {
    const std::lock_guard lock(mutex_);
    if (display_ == nullptr) {
        return;
    }
    Display* display = static_cast<Display*>(display_);
    XDestroyWindow(display, window_);
    XFlush(display);
    display_ = nullptr;
    window_ = 0;
}

// An event sent to a window with no event mask goes to the client that made the window: this
// one.
void X11Wake::wake() {
    const std::lock_guard lock(mutex_);
    if (display_ == nullptr) {
        return;
    }
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window_;
    event.xclient.format = 8;
    Display* display = static_cast<Display*>(display_);
    XSendEvent(display, window_, False, NoEventMask, &event);
    XFlush(display);
}

} // namespace ca32k
