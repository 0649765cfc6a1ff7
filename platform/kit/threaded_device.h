// The sweep's side of a device that shows the screen on a thread of its own (the window, the
// terminal). At a poll it takes in what that thread sent back and hands it a copy of the screen
// when the device says a frame is due. While the program waits, a generation that no poll handed
// over goes once the device's time for it has come, so that a paced run shows each generation
// once. The keyboard buffer stays on the sweep's thread.
#pragma once

#include "platform/pc/device.h"

#include <functional>
#include <thread>

namespace ca32k {

class ThreadedDevice : public Device {
  public:
    // Most polls end at an atomic load and the clock.
    void poll() final;
    void wait_until(DeviceClock::time_point deadline) final;

  protected:
    // For take_news: Pause was pressed. The keyboard service is told, and a wait ends.
    void pause_pressed();

  private:
    // Whether take_news would bring anything: one atomic load.
    virtual bool has_news() const = 0;
    // Moves what the device's thread sent back into the keyboard buffer.
    virtual void take_news() = 0;
    // Blocks until the device's thread sends something, a close is requested or the deadline
    // passes.
    virtual void wait_for_news(DeviceClock::time_point deadline) = 0;
    // At a poll: whether a screen handed over now is due.
    virtual bool frame_due(DeviceClock::time_point now) const = 0;
    // While waiting: when a generation that no poll handed over goes.
    virtual DeviceClock::time_point unshown_due() const = 0;
    // Hands the device's thread a copy of the screen.
    virtual void stage(DeviceClock::time_point now) = 0;

    void hand_over(DeviceClock::time_point now);

    bool unshown_ = false; // the screen holds a generation not handed over
    bool pause_pressed_ = false;
};

// Ends a device's own thread: `ask_to_end` tells it to, and it is joined. Called on that
// thread itself (the process ending there, a library calling exit()), which cannot wait for
// itself and is ending anyway, it only lets the thread go. Nothing when the thread never ran.
void end_device_thread(std::thread& thread, const std::function<void()>& ask_to_end);

} // namespace ca32k
