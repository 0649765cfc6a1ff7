// The page's key presses and display refreshes enter the program here, while it waits for the
// page.
#include "platform/pc/device.h"
#include "platform/web/console_input.h"
#include "platform/web/web_device.h"
#include "platform/web/web_keys.h"

#include <emscripten/emscripten.h>

namespace {
// The bits the page passes with each press.
constexpr int kShift = 1;
constexpr int kCtrl = 2;
constexpr int kAlt = 4;
constexpr int kNumLock = 8;
constexpr int kAltGraph = 16;
constexpr int kRepeat = 32;
} // namespace

// Called by the page for every keydown it does not leave to the browser.
extern "C" EMSCRIPTEN_KEEPALIVE void ca32k_web_key(const char* code, const char* key, int flags) {
    ca32k::WebKeyEvent event;
    event.code = code;
    event.key = key;
    event.shift = (flags & kShift) != 0;
    event.ctrl = (flags & kCtrl) != 0;
    event.alt = (flags & kAlt) != 0;
    event.num_lock = (flags & kNumLock) != 0;
    event.alt_graph = (flags & kAltGraph) != 0;
    event.repeat = (flags & kRepeat) != 0;
    if (ca32k::current_device() != nullptr) {
        ca32k::web_device_key_pressed(event);
    } else {
        ca32k::console_key_pressed(event);
    }
}

// Called by the page at each display refresh while the canvas shows.
extern "C" EMSCRIPTEN_KEEPALIVE void ca32k_web_refresh() {
    ca32k::web_device_refresh();
}
