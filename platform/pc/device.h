// A device shows the screen and brings keystrokes in: a window, a terminal, a web page or
// nothing at all (headless). The graphics kernel opens one in initgraph and closes it in
// restorecrtmode; the keyboard service asks it for keystrokes at every key poll.
#pragma once

#include "platform/pc/frame_view.h"

#include <chrono>
#include <memory>

namespace ca32k {

using DeviceClock = std::chrono::steady_clock;

class Device {
  public:
    virtual ~Device() = default;

    // Called at every key poll (once per sweep): present the screen if a display refresh
    // has passed since the last present, and move waiting keystrokes into the keyboard buffer
    // without blocking.
    virtual void poll() = 0;

    // Called at a key poll while the program waits (the pace between two sweeps, Pause, a read
    // of a keystroke): present the screen if the generation on it has not been shown yet (still
    // at most once per display refresh), take keystrokes as they come, and otherwise sleep until
    // `deadline`, a keystroke is in the keyboard buffer, Pause was pressed
    // (keyboard_pause_pressed), or a close is requested. Never a busy wait. Returning early now
    // and then is harmless: callers check and call again.
    virtual void wait_until(DeviceClock::time_point deadline) = 0;

    // The same without a deadline: until a keystroke, Pause or a close.
    void wait_for_key() { wait_until(DeviceClock::time_point::max()); }

    // The user asked to end the program (a window's close button, a signal).
    virtual bool close_requested() const = 0;
};

// Opens a device for the screen of the mode being entered, handed over as the one view of the
// framebuffer the device reads (platform/pc/frame_view.h), valid until the device is closed. On
// failure returns null and sets `error` to the graphics error code for initgraph
// (grNotDetected, grInvalidMode, ...).
using DeviceOpener = std::unique_ptr<Device> (*)(const FrameView& screen, int& error);

// Which device initgraph opens. Set by the program's entry point or a tool; unset, initgraph
// fails with grNotDetected.
void set_device_opener(DeviceOpener opener);

// The device open now, or null in text mode.
Device* current_device();

} // namespace ca32k
