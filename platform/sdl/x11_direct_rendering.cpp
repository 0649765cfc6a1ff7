/*
 * Asks the window's X server by name for DRI3, then DRI2, and stops at the first one it has.
 */
#include "platform/sdl/x11_direct_rendering.h"

#include "platform/sdl/x11_window_info.h"

#include <X11/Xlib.h>

#include <initializer_list>

namespace ca32k {

bool x11_offers_direct_rendering(SDL_Window* window) {
    SDL_SysWMinfo info;
    if (!x11_window_info(window, info)) {
        return true;
    }
    int opcode = 0;
    int first_event = 0;
    int first_error = 0;
    for (const char* extension : {"DRI3", "DRI2"}) {
        // Only the return value decides; Xlib still needs somewhere to write the three numbers.
        if (XQueryExtension(info.info.x11.display, extension, &opcode, &first_event,
                            &first_error) != 0) {
            return true;
        }
    }
    return false;
}

} // namespace ca32k
