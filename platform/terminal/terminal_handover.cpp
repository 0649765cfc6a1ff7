#include "platform/terminal/terminal_handover.h"

#include "platform/graphics.h"

#include <cstring>
#include <sys/eventfd.h>
#include <unistd.h>

namespace ca32k {

TerminalHandover::TerminalHandover() : wake_fd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

TerminalHandover::~TerminalHandover() {
    if (wake_fd_ >= 0) {
        close(wake_fd_);
    }
}

void TerminalHandover::wake() {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = write(wake_fd_, &one, sizeof one);
}

void TerminalHandover::drain() {
    std::uint64_t count = 0;
    [[maybe_unused]] const ssize_t n = read(wake_fd_, &count, sizeof count);
}

void TerminalHandover::stage_frame(int width, int height) {
    const std::size_t row_bytes = static_cast<std::size_t>(width) * sizeof(std::uint16_t);
    {
        const std::lock_guard lock(mutex_);
        staged_.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
        for (int y = 0; y < height; ++y) {
            std::memcpy(&staged_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width)],
                        framebuffer_row(y), row_bytes);
        }
        frame_staged_ = true;
    }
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

bool TerminalHandover::take_frame(std::vector<std::uint16_t>& pixels) {
    const std::lock_guard lock(mutex_);
    if (!frame_staged_) {
        return false;
    }
    pixels.swap(staged_);
    frame_staged_ = false;
    return true;
}

void TerminalHandover::post(const std::vector<TerminalEvent>& events) {
    if (events.empty()) {
        return;
    }
    {
        const std::lock_guard lock(mutex_);
        posted_.insert(posted_.end(), events.begin(), events.end());
        news_.store(true, std::memory_order_relaxed);
    }
    news_arrived_.notify_all();
}

void TerminalHandover::request_close() {
    {
        const std::lock_guard lock(mutex_);
        closing_.store(true, std::memory_order_release);
    }
    news_arrived_.notify_all();
}

void TerminalHandover::take_news(std::vector<TerminalEvent>& events) {
    const std::lock_guard lock(mutex_);
    events.insert(events.end(), posted_.begin(), posted_.end());
    posted_.clear();
    news_.store(false, std::memory_order_relaxed);
}

void TerminalHandover::wait_for_news(std::chrono::steady_clock::time_point deadline) {
    const auto news = [this] {
        return !posted_.empty() || closing_.load(std::memory_order_relaxed);
    };
    std::unique_lock lock(mutex_);
    if (deadline == std::chrono::steady_clock::time_point::max()) {
        news_arrived_.wait(lock, news);
    } else {
        news_arrived_.wait_until(lock, deadline, news);
    }
}

} // namespace ca32k
