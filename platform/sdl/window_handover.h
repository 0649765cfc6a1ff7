// What the sweep's thread and the window's thread hand each other: copies of the screen one
// way; keystrokes, the display's keys and a close request the other. Neither side ever waits
// long for the other: the sweep's thread holds the lock only to copy a screen into the staging
// buffer, the window's thread only to swap buffers or append keys.
#pragma once

#include "platform/kit/device_inbox.h"
#include "platform/kit/screen_copy.h"
#include "platform/kit/staged_screen.h"
#include "platform/pc/frame_view.h"
#include "platform/sdl/sdl_key_input.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <vector>

namespace ca32k {

class WindowHandover {
  public:
    // --- The sweep's thread ---

    // Whether a screen staged now would be shown: the window is seen and has taken the last
    // one staged.
    bool wants_frame() const {
        return shown_.load(std::memory_order_relaxed) && !staged_.waiting();
    }
    // Copies the screen (showing that generation) into the staging buffer, replacing a screen
    // not yet taken.
    void stage_frame(const FrameView& screen, std::uint64_t generation) {
        staged_.stage(screen, generation);
    }

    // Whether take_news would bring anything: one atomic load, for every poll.
    bool has_news() const { return inbox_.has_news(); }
    // Appends what the window's thread posted since the last call, in the order posted.
    void take_news(std::vector<KeyOutcome>& outcomes) { inbox_.take(outcomes); }
    // Blocks until something is posted, a close is requested or the deadline passes.
    void wait_for_news(std::chrono::steady_clock::time_point deadline) { inbox_.wait(deadline); }

    bool close_requested() const { return inbox_.close_requested(); }

    // Screens staged since the handover was made (for tests of the device).
    std::uint64_t frames_staged() const { return staged_.staged(); }

    // --- The window's thread ---

    // Swaps the screen staged since the last call into `screen` and gives its generation; false
    // when none was staged.
    bool take_frame(ScreenCopy& screen, std::uint64_t& generation) {
        return staged_.take(screen, &generation);
    }
    void post(const std::vector<KeyOutcome>& outcomes) { inbox_.post(outcomes); }
    void request_close() { inbox_.request_close(); }
    // A hidden or minimised window wants no screens.
    void set_shown(bool shown) { shown_.store(shown, std::memory_order_relaxed); }

  private:
    StagedScreen staged_;
    std::atomic<bool> shown_{true};
    DeviceInbox<KeyOutcome> inbox_;
};

} // namespace ca32k
