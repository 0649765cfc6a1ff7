// The browser device: the screen is a canvas on the web page, keystrokes come from the page's
// key presses, and the program gives the page its turn at key polls, at least once a display
// frame; the canvas gets a new picture at display refreshes, which come while the page has it.
#pragma once

#include "platform/pc/device.h"
#include "platform/web/web_keys.h"

namespace ca32k {

// The device opener for initgraph. Fails with grNotDetected when the page cannot draw on a
// canvas.
std::unique_ptr<Device> open_web_device(const FrameView& screen, int& error);

// A key press on the page while the canvas shows: Pause, or the PC's keystroke for the press
// (nothing where the PC had none), brought in at the device's next poll or wait.
void web_device_key_pressed(const WebKeyEvent& event);

// A display refresh of the page (the browser is about to paint), while the program waits at a
// key poll: the canvas shows the screen if it holds a generation not shown yet.
void web_device_refresh();

} // namespace ca32k
