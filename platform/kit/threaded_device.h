// The sweep's side of a device that shows the screen on a thread of its own (the window, the
// terminal), through one DeviceHandover. At a poll it brings in what that thread posted and hands
// it a copy of the screen when the device says a frame is due. While the program waits, a
// generation that no poll handed over goes once the device's time for it has come, so that a
// paced run shows each generation once. F12 saves the screen here, on the sweep's thread, and F9
// tells the command that recreates it.
#pragma once

#include "platform/kit/device_handover.h"
#include "platform/pc/device.h"

#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace ca32k {

class ThreadedDevice : public Device {
  public:
    explicit ThreadedDevice(const FrameView& screen) : screen_(screen) {}

    // Most polls end at an atomic load and the clock.
    void poll(DeviceInput& input) final;
    void wait(DeviceClock::time_point deadline, DeviceInput& input) final;
    void show_held(bool held) final;

    // Screens handed to the device's thread so far, each a generation to show (for tests).
    std::uint64_t frames_handed_over() const { return handover_.frames_staged(); }

  protected:
    // F9: the line that recreates the screen (platform/kit/run_recipe.h), made on this thread,
    // for the user: on standard error, unless a device holds it back.
    virtual void tell_recipe(const std::string& line);

    // The one the device's thread is made with.
    DeviceHandover& handover() { return handover_; }
    const DeviceHandover& handover() const { return handover_; }
    const FrameView& screen() const { return screen_; }

  private:
    // At a poll: whether a screen handed over now is due.
    virtual bool frame_due(DeviceClock::time_point now) const = 0;
    // While waiting: when a generation that no poll handed over goes.
    virtual DeviceClock::time_point unshown_due() const = 0;
    // A copy of the screen has just been staged, at `now`.
    virtual void handed_over(DeviceClock::time_point now) = 0;
    // Tells the device's thread that something was handed over.
    virtual void wake_thread() = 0;
    // F12: saves the screen (platform/kit/screenshot.h), on this thread.
    virtual void take_screenshot() = 0;
    // The user asked to end the program.
    virtual bool closing() const { return handover_.close_requested(); }

    bool take_news(DeviceInput& input);
    void hand_over(DeviceClock::time_point now);

    const FrameView screen_;
    DeviceHandover handover_;
    std::vector<UserKey> news_;
    bool unshown_ = false; // the screen holds a generation not handed over
};

// Ends a device's own thread: `ask_to_end` tells it to, and it is joined. Called on that
// thread itself (the process ending there, a library calling exit()), which cannot wait for
// itself and is ending anyway, it only lets the thread go. Nothing when the thread never ran.
void end_device_thread(std::thread& thread, const std::function<void()>& ask_to_end);

} // namespace ca32k
