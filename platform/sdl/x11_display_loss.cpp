/*
 * Fills a handler slot with a function that Xlib calls on a lost connection and that never
 * returns.
 */
#include "platform/sdl/x11_display_loss.h"

#include "platform/pc/program_name.h"
#include "platform/sdl/x11_handler_slot.h"

#include <X11/Xlib.h>

#include <cstdio>
#include <unistd.h>

namespace ca32k {

namespace {

constexpr int kDisplayLostExitCode = 1;
X11HandlerSlot<XIOErrorHandler, XSetIOErrorHandler> handler;

int end_at_once(Display*) {
    // _exit does not flush stdio as exit() would, so buffered output must go out here.
    std::fflush(stdout);
    std::fprintf(stderr, "%s: the display has gone away\n", program_name());
    _exit(kDisplayLostExitCode);
}

} // namespace

void end_process_when_display_lost() {
    handler.put_in(end_at_once);
}

void stop_ending_process_when_display_lost() {
    handler.put_back();
}

} // namespace ca32k
