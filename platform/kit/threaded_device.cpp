/*
 * Runs the sweep's side of a display that has its own thread: keys posted there become input here,
 * and copies of the screen go back. When no frame is due, poll only marks the screen unshown; wait
 * hands it over once its time comes. Both take keys through take_news and pass screens through
 * hand_over, which clears the mark.
 */
#include "platform/kit/threaded_device.h"

#include "platform/kit/run_recipe.h"
#include "platform/pc/sweep_count.h"

#include <algorithm>
#include <cerrno> // program_invocation_short_name
#include <cstdio>

namespace ca32k {

void ThreadedDevice::poll(DeviceInput& input) {
    if (handover_.has_news()) {
        take_news(input);
    }
    input.close = input.close || closing();
    const DeviceClock::time_point now = DeviceClock::now();
    if (frame_due(now)) {
        hand_over(now);
    } else {
        unshown_ = true;
    }
}

void ThreadedDevice::wait(DeviceClock::time_point deadline, DeviceInput& input) {
    for (;;) {
        const bool keys = take_news(input);
        // Checked after the news is taken, so keys that came before the close are already in the
        // input.
        if (closing()) {
            input.close = true;
            return;
        }
        if (keys) {
            return;
        }
        const DeviceClock::time_point now = DeviceClock::now();
        // Comes before the deadline test, so a screen that is due still goes out when the deadline
        // has passed as well.
        if (unshown_ && now >= unshown_due()) {
            hand_over(now);
        }
        if (now >= deadline) {
            return;
        }
        // With the deadline 30 ms off and the unshown screen due in 10, this sleeps up to 10, the
        // next round hands the screen over, and the sleep after that runs to the deadline.
        handover_.wait(unshown_ ? std::min(deadline, unshown_due()) : deadline);
    }
}

void ThreadedDevice::show_held(bool held) {
    handover_.set_held(held);
    wake_thread();
}

void ThreadedDevice::tell_recipe(const std::string& line) {
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
}

// True when a key or Pause came; F12 and F9 are taken here and bring nothing.
bool ThreadedDevice::take_news(DeviceInput& input) {
    handover_.take(news_);
    bool keys = false;
    for (const UserKey& key : news_) {
        switch (key.kind) {
        case UserKey::Kind::keystroke:
            input.keys.push_back({false, key.keystroke});
            keys = true;
            break;
        case UserKey::Kind::pause:
            input.keys.push_back({true, 0});
            keys = true;
            break;
        case UserKey::Kind::screenshot:
            take_screenshot();
            break;
        case UserKey::Kind::recipe:
            tell_recipe(recipe_line(program_invocation_short_name));
            break;
        }
    }
    news_.clear();
    return keys;
}

void ThreadedDevice::hand_over(DeviceClock::time_point now) {
    // Staged before the wake, so the woken thread finds the screen there.
    handover_.stage(screen_, sweeps_done());
    unshown_ = false;
    handed_over(now);
    wake_thread();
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
