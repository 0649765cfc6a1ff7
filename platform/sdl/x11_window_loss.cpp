#include "platform/sdl/x11_window_loss.h"

#include "platform/pc/program_name.h"
#include "platform/sdl/x11_handler_slot.h"
#include "platform/sdl/x11_window_info.h"

#include <X11/Xlib.h>

#include <atomic>
#include <cstdio>

namespace ca32k {

namespace {

// The handler runs on the window's thread, inside whatever Xlib call read the error.
std::atomic<XID> watched{None};
std::atomic<bool> lost{false};
X11HandlerSlot<XErrorHandler, XSetErrorHandler> handler;

// An error handler must not make requests of the display; XGetErrorText makes none.
int take_error(Display* display, XErrorEvent* error) {
    const XID window = watched.load(std::memory_order_relaxed);
    if (window != None && error->resourceid == window) {
        lost.store(true, std::memory_order_relaxed);
    }
    if (lost.load(std::memory_order_relaxed)) {
        return 0; // what else fails on the way out is expected
    }
    char text[128];
    XGetErrorText(display, error->error_code, text, sizeof text);
    std::fprintf(stderr, "%s: X error: %s (request %d.%d, resource 0x%lx)\n", program_name(), text,
                 error->request_code, error->minor_code, error->resourceid);
    return 0;
}

} // namespace

void take_x11_errors() {
    handler.put_in(take_error);
}

void stop_taking_x11_errors() {
    handler.put_back();
}

void watch_for_loss_of(SDL_Window* window) {
    lost.store(false, std::memory_order_relaxed);
    SDL_SysWMinfo info;
    if (x11_window_info(window, info)) {
        watched.store(info.info.x11.window, std::memory_order_relaxed);
    }
}

void stop_watching_for_loss() {
    watched.store(None, std::memory_order_relaxed);
}

bool x11_window_lost() {
    return lost.load(std::memory_order_relaxed);
}

void forget_lost_x11_window(SDL_Window* window) {
    SDL_SysWMinfo info;
    if (!x11_window_info(window, info)) {
        return;
    }
    XEvent unmapped{};
    unmapped.xunmap.type = UnmapNotify;
    unmapped.xunmap.display = info.info.x11.display;
    unmapped.xunmap.event = info.info.x11.window;
    unmapped.xunmap.window = info.info.x11.window;
    XPutBackEvent(info.info.x11.display, &unmapped);
}

} // namespace ca32k
