/*
 * Wakes add to an eventfd's counter, which stays readable until one read zeroes it, so several
 * wakes merge into one.
 */
#include "platform/terminal/terminal_wake.h"

#include <cstdint>
#include <sys/eventfd.h>
#include <unistd.h>

namespace ca32k {

TerminalWake::TerminalWake() : fd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

TerminalWake::~TerminalWake() {
    if (fd_ >= 0) {
        close(fd_);
    }
}

void TerminalWake::wake() const {
    const std::uint64_t one = 1;
    // A full counter refuses the write, but is readable already.
    [[maybe_unused]] const ssize_t n = write(fd_, &one, sizeof one);
}

void TerminalWake::drain() const {
    std::uint64_t count = 0;
    [[maybe_unused]] const ssize_t n = read(fd_, &count, sizeof count);
}

void TerminalWake::request_redraw() {
    // Set before the wake, lest the woken thread look too early.
    redraw_.store(true, std::memory_order_relaxed);
    wake();
}

} // namespace ca32k
