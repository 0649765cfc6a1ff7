// What wakes the terminal's thread, besides the terminal: an eventfd, which it waits on together
// with the terminal, written whenever the sweep's thread hands something over (a screen, the
// end of the thread) or asks for the picture to be drawn whole. The rest of what the two threads
// hand each other is the device handover (platform/kit/device_handover.h).
#pragma once

#include <atomic>

namespace ca32k {

class TerminalWake {
  public:
    TerminalWake();
    ~TerminalWake();
    TerminalWake(const TerminalWake&) = delete;
    TerminalWake& operator=(const TerminalWake&) = delete;

    // The eventfd could be made (else the thread cannot be woken).
    bool usable() const { return fd_ >= 0; }

    // --- The sweep's thread ---

    void wake() const;
    // Something else wrote on the terminal's screen: it is to be drawn whole.
    void request_redraw();

    // --- The terminal's thread ---

    // Readable when the thread has something to look at; drain() empties it.
    int fd() const { return fd_; }
    void drain() const;
    bool take_redraw() { return redraw_.exchange(false, std::memory_order_relaxed); }

  private:
    int fd_ = -1;
    std::atomic<bool> redraw_{false};
};

} // namespace ca32k
