// The browser device: the screen is a canvas on the web page, keystrokes come from the page's
// key presses, and the program gives the page its turn at key polls, at least once a display
// frame; the canvas gets a new picture at display refreshes, which come while the page has it.
#pragma once

#include "platform/pc/device.h"
#include "platform/pc/run.h"
#include "platform/web/web_keys.h"

#include <cstdint>
#include <optional>

namespace ca32k {

// What the page's address asks of the run besides its command line: keystrokes typed as a key
// script (?keys=, each due once N sweeps have completed, as ca32k-render's --keys) and a
// generation at which the run is held, as Pause holds it (?generations=). Set before the run.
struct PageReplay {
    KeyScript keys;
    std::optional<std::uint64_t> hold_at;
};
void set_page_replay(PageReplay replay);

// What makes the screen on display again, or why it cannot be made, under the picture (F9, and
// the end of the run): a link to the page that recreates it, and the ca32k-render command.
void show_recipe_on_page();

// The device opener for initgraph. Fails with grNotDetected when the page cannot draw on a
// canvas.
std::unique_ptr<Device> open_web_device(const FrameView& screen, int& error);

// A key press on the page while the canvas shows: Pause, F9 (the recipe shown, or hidden again),
// or the PC's keystroke for the press (nothing where the PC had none), brought in at the
// device's next poll or wait.
void web_device_key_pressed(const WebKeyEvent& event);

// A display refresh of the page (the browser is about to paint), while the program waits at a
// key poll: the canvas shows the screen if it holds a generation not shown yet.
void web_device_refresh();

} // namespace ca32k
