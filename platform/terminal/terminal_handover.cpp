/*
 * Lets one thread leave work for another and wake it: each request stores its frame or flag first
 * and writes to the eventfd last, so the woken thread finds it.
 */
#include "platform/terminal/terminal_handover.h"

#include <sys/eventfd.h>
#include <unistd.h>

namespace ca32k {

TerminalHandover::TerminalHandover() : wake_fd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

TerminalHandover::~TerminalHandover() {
    if (wake_fd_ >= 0) {
        close(wake_fd_);
    }
}

void TerminalHandover::wake() const {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = write(wake_fd_, &one, sizeof one);
}

// One read resets the counter to 0, however many wakes piled up; with none, the non-blocking read
// returns at once.
void TerminalHandover::drain() const {
    std::uint64_t count = 0;
    [[maybe_unused]] const ssize_t n = read(wake_fd_, &count, sizeof count);
}

void TerminalHandover::stage_frame(const FrameView& screen) {
    staged_.stage(screen, 0); // the terminal shows no generation
    wake();
}

void TerminalHandover::request_redraw() {
    redraw_.store(true, std::memory_order_relaxed);
    wake();
}

void TerminalHandover::request_stop() {
    stopping_.store(true, std::memory_order_release);
    wake();
}

} // namespace ca32k
