// The browser device: the screen is a canvas on the web page, keystrokes come from the page's
// key presses, and the program gives the page its turn at key polls, once a display frame.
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

} // namespace ca32k
