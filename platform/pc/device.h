// A device shows the screen and brings in what its user does: a window, a terminal, a web page
// or nothing at all (headless). The graphics kernel opens one in initgraph and closes it in
// restorecrtmode. The keyboard service calls it at every key poll and while the program waits
// there; the device only answers with what arrived. What that does to the keyboard buffer, and
// whether a wait goes on, the keyboard service alone decides (platform/pc/keyboard.h).
#pragma once

#include "platform/pc/frame_view.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

namespace ca32k {

using DeviceClock = std::chrono::steady_clock;

// A key the user pressed, as the keyboard service takes it: a PC keystroke for the buffer, or
// Pause, which the service handles itself. (The display's own keys, F11 and F12, stay with the
// device.)
struct DeviceKey {
    bool pause = false;
    std::uint16_t keystroke = 0; // when not Pause

    bool operator==(const DeviceKey&) const = default;
};

// What a device brings in at a poll or a wait.
struct DeviceInput {
    std::vector<DeviceKey> keys; // in the order pressed
    bool close = false; // the user asked to end the program: a close button, a signal, a hang-up
};

class Device {
  public:
    virtual ~Device() = default;

    // At every key poll (once per sweep), never blocking: presents the screen if a display
    // refresh has passed since the last present, and appends to `input` what arrived since the
    // last call.
    virtual void poll(DeviceInput& input) = 0;

    // While the program waits at a key poll (the pace between two sweeps, Pause): presents the
    // generation on the screen if it has not been shown yet (still at most once per display
    // refresh) and sleeps until something arrives, appended to `input`, or `deadline` passes
    // (time_point::max(): none). A device whose refreshes come only while it waits (the page)
    // may sleep on past the deadline until the refresh that shows the generation on the screen,
    // so that none goes unseen. Never a busy wait. Returning early with nothing is harmless:
    // the keyboard service decides whether the wait goes on.
    virtual void wait(DeviceClock::time_point deadline, DeviceInput& input) = 0;

    // The program is held by Pause (true) or let go again: a device may show it, never on the
    // picture itself (the window's title says "paused").
    virtual void show_held(bool held) { (void)held; }
};

// Opens a device for the screen of the mode being entered, handed over as the one view of the
// framebuffer the device reads (platform/pc/frame_view.h), valid until the device is closed. On
// failure returns null and sets `error` to the graphics error code for initgraph
// (grNotDetected, grInvalidMode, ...).
using DeviceOpener = std::unique_ptr<Device> (*)(const FrameView& screen, int& error);

// The device open now, or null in text mode.
Device* current_device();

} // namespace ca32k
