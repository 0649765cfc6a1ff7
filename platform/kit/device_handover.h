// What the sweep's thread and a device's own thread (the window's, the terminal's) hand each
// other: copies of the screen, and whether the program is held, one way; what the user did (keys,
// Pause, F12, F9) and a close request the other. The sweep's side of it is ThreadedDevice
// (platform/kit/threaded_device.h); each device wakes its thread its own way (an SDL event, an
// eventfd) whenever it hands something over. Neither side waits long for the other: the sweep's
// thread holds a lock only to copy a screen in, the device's thread only to swap it out or to
// append what it posts.
#pragma once

#include "platform/kit/device_inbox.h"
#include "platform/kit/screen_copy.h"
#include "platform/kit/staged_screen.h"
#include "platform/pc/frame_view.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <vector>

namespace ca32k {

// What the user did, for the sweep's thread: a PC keystroke, Pause, F12, which saves the screen
// there (the framebuffer is read on the sweep's thread only), or F9, which gives the command that
// recreates it (from the keyboard service's record, kept on that thread).
struct UserKey {
    enum class Kind : std::uint8_t { keystroke, pause, screenshot, recipe };
    Kind kind = Kind::keystroke;
    std::uint16_t keystroke = 0; // with Kind::keystroke

    bool operator==(const UserKey&) const = default;
};

class DeviceHandover {
  public:
    // --- The sweep's thread ---

    // Copies the screen, showing that generation, in, replacing a screen not yet taken.
    void stage(const FrameView& screen, std::uint64_t generation) {
        staged_.stage(screen, generation);
    }
    // Whether a screen staged now would be shown: the device's thread shows the screen (a
    // hidden window does not) and has taken the last one staged.
    bool wants_frame() const { return seen_.load(std::memory_order_relaxed) && !staged_.waiting(); }
    // Screens staged since the handover was made (for tests of a device).
    std::uint64_t frames_staged() const { return staged_.staged(); }

    // Whether take would bring anything: one atomic load, for every poll.
    bool has_news() const { return inbox_.has_news(); }
    // Appends what the device's thread posted since the last call, in the order posted.
    void take(std::vector<UserKey>& keys) { inbox_.take(keys); }
    // Blocks until something is posted, a close is requested or the deadline passes.
    void wait(std::chrono::steady_clock::time_point deadline) { inbox_.wait(deadline); }
    bool close_requested() const { return inbox_.close_requested(); }

    void set_held(bool held) { held_.store(held, std::memory_order_relaxed); }
    // The device's thread is to end (then woken by the device).
    void end_thread() { ending_.store(true, std::memory_order_release); }

    // --- The device's thread ---

    // Swaps the screen staged since the last call into `screen`, with its generation into
    // `generation` when given; false when none was staged.
    bool take_frame(ScreenCopy& screen, std::uint64_t* generation = nullptr) {
        return staged_.take(screen, generation);
    }
    void post(const std::vector<UserKey>& keys) { inbox_.post(keys); }
    void request_close() { inbox_.request_close(); }
    // A hidden or minimised window wants no screens.
    void set_seen(bool seen) { seen_.store(seen, std::memory_order_relaxed); }
    // The program is held by Pause.
    bool held() const { return held_.load(std::memory_order_relaxed); }
    bool thread_to_end() const { return ending_.load(std::memory_order_acquire); }

  private:
    StagedScreen staged_;
    DeviceInbox<UserKey> inbox_;
    std::atomic<bool> seen_{true};
    std::atomic<bool> held_{false};
    std::atomic<bool> ending_{false};
};

} // namespace ca32k
