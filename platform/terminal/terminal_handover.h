// What the sweep's thread and the terminal's thread hand each other: copies of the screen one
// way; keystrokes, Pause, F12 and a close request the other. Neither side waits long for the
// other: the sweep's thread holds the lock only to copy a screen into the staging buffer, the
// terminal's thread only to swap buffers or append keys. The terminal's thread is woken through
// an eventfd, which it waits on together with the terminal.
#pragma once

#include "platform/kit/device_inbox.h"
#include "platform/kit/screen_copy.h"
#include "platform/kit/staged_screen.h"
#include "platform/pc/frame_view.h"
#include "platform/terminal/input_decoder.h"

#include <atomic>
#include <chrono>
#include <vector>

namespace ca32k {

class TerminalHandover {
  public:
    TerminalHandover();
    ~TerminalHandover();
    TerminalHandover(const TerminalHandover&) = delete;
    TerminalHandover& operator=(const TerminalHandover&) = delete;

    // The eventfd could be made (else nothing here works).
    bool usable() const { return wake_fd_ >= 0; }

    // --- The sweep's thread ---

    // Copies the screen into the staging buffer, replacing a screen not yet taken, and wakes the
    // terminal's thread.
    void stage_frame(const FrameView& screen);
    // Something else wrote on the terminal's screen: it is to be drawn whole.
    void request_redraw();
    // Whether take_news would bring anything: one atomic load, for every poll.
    bool has_news() const { return inbox_.has_news(); }
    // Appends what the terminal's thread posted since the last call, in the order posted.
    void take_news(std::vector<TerminalEvent>& events) { inbox_.take(events); }
    // Blocks until something is posted, a close is requested or the deadline passes.
    void wait_for_news(std::chrono::steady_clock::time_point deadline) { inbox_.wait(deadline); }
    bool close_requested() const { return inbox_.close_requested(); }
    // The terminal's thread is to end.
    void request_stop();

    // --- The terminal's thread ---

    // Readable when the thread has something to look at; drain() empties it.
    int wake_fd() const { return wake_fd_; }
    void drain() const;
    bool stop_requested() const { return stopping_.load(std::memory_order_acquire); }
    // Swaps the screen staged since the last call into `screen`; false when none was staged.
    bool take_frame(ScreenCopy& screen) { return staged_.take(screen); }
    bool take_redraw() { return redraw_.exchange(false, std::memory_order_relaxed); }
    void post(const std::vector<TerminalEvent>& events) { inbox_.post(events); }
    void request_close() { inbox_.request_close(); }

  private:
    void wake() const;

    int wake_fd_ = -1;
    StagedScreen staged_;
    std::atomic<bool> redraw_{false};
    std::atomic<bool> stopping_{false};
    DeviceInbox<TerminalEvent> inbox_;
};

} // namespace ca32k
