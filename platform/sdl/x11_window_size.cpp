#include "platform/sdl/x11_window_size.h"

#include "platform/sdl/x11_window_info.h"

#include <X11/Xlib.h>

namespace ca32k {

void follow_size_of_given_window(SDL_Window* window) {
    SDL_SysWMinfo info;
    if (!x11_window_info(window, info)) {
        return;
    }
    Display* display = info.info.x11.display;
    const Window id = info.info.x11.window;
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, id, &attributes) == 0) {
        return; // gone already: the device's error handling has noted it
    }
    // The mask is this connection's own; the owner's selection is not touched.
    XSelectInput(display, id, attributes.your_event_mask | StructureNotifyMask);
    XFlush(display);
}

} // namespace ca32k
