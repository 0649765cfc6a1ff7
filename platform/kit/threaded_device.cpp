#include "platform/kit/threaded_device.h"

#include "platform/pc/keyboard.h"

#include <algorithm>

namespace ca32k {

void ThreadedDevice::poll() {
    if (has_news()) {
        take_news();
    }
    const DeviceClock::time_point now = DeviceClock::now();
    if (frame_due(now)) {
        hand_over(now);
    } else {
        unshown_ = true;
    }
}

void ThreadedDevice::wait_until(DeviceClock::time_point deadline) {
    pause_pressed_ = false;
    for (;;) {
        take_news();
        if (keyboard_waiting() > 0 || pause_pressed_ || close_requested()) {
            return;
        }
        const DeviceClock::time_point now = DeviceClock::now();
        if (unshown_ && now >= unshown_due()) {
            hand_over(now);
        }
        if (now >= deadline) {
            return;
        }
        wait_for_news(unshown_ ? std::min(deadline, unshown_due()) : deadline);
    }
}

void ThreadedDevice::pause_pressed() {
    keyboard_pause_pressed();
    pause_pressed_ = true;
}

void ThreadedDevice::hand_over(DeviceClock::time_point now) {
    stage(now);
    unshown_ = false;
}

void end_device_thread(std::thread& thread, const std::function<void()>& ask_to_end) {
    if (!thread.joinable()) {
        return;
    }
    if (thread.get_id() == std::this_thread::get_id()) {
        thread.detach();
        return;
    }
    ask_to_end();
    thread.join();
}

} // namespace ca32k
