#include "platform/sdl/window_handover.h"

#include "platform/graphics.h"

#include <cstring>

namespace ca32k {

void WindowHandover::stage_frame(int width, int height) {
    const std::size_t row_bytes = static_cast<std::size_t>(width) * sizeof(std::uint16_t);
    const std::lock_guard lock(mutex_);
    staged_.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        std::memcpy(&staged_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width)],
                    framebuffer_row(y), row_bytes);
    }
    frame_staged_.store(true, std::memory_order_relaxed);
}

bool WindowHandover::take_frame(std::vector<std::uint16_t>& pixels) {
    const std::lock_guard lock(mutex_);
    if (!frame_staged_.load(std::memory_order_relaxed)) {
        return false;
    }
    pixels.swap(staged_);
    frame_staged_.store(false, std::memory_order_relaxed);
    return true;
}

void WindowHandover::post(const std::vector<KeyOutcome>& outcomes) {
    if (outcomes.empty()) {
        return;
    }
    {
        const std::lock_guard lock(mutex_);
        posted_.insert(posted_.end(), outcomes.begin(), outcomes.end());
        news_.store(true, std::memory_order_relaxed);
    }
    news_arrived_.notify_all();
}

void WindowHandover::request_close() {
    {
        const std::lock_guard lock(mutex_);
        closing_.store(true, std::memory_order_release);
    }
    news_arrived_.notify_all();
}

void WindowHandover::take_news(std::vector<KeyOutcome>& outcomes) {
    const std::lock_guard lock(mutex_);
    outcomes.insert(outcomes.end(), posted_.begin(), posted_.end());
    posted_.clear();
    news_.store(false, std::memory_order_relaxed);
}

void WindowHandover::wait_for_news() {
    std::unique_lock lock(mutex_);
    news_arrived_.wait(
        lock, [this] { return !posted_.empty() || closing_.load(std::memory_order_relaxed); });
}

} // namespace ca32k
