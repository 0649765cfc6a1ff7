#include "platform/sdl/window_handover.h"

#include "platform/graphics.h"

#include <cstring>

namespace ca32k {

void WindowHandover::stage_frame(int width, int height, std::uint64_t generation) {
    const std::size_t row_bytes = static_cast<std::size_t>(width) * sizeof(std::uint16_t);
    const std::lock_guard lock(mutex_);
    staged_.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        std::memcpy(&staged_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width)],
                    framebuffer_row(y), row_bytes);
    }
    staged_generation_ = generation;
    ++frames_staged_;
    frame_staged_.store(true, std::memory_order_relaxed);
}

bool WindowHandover::take_frame(std::vector<std::uint16_t>& pixels, std::uint64_t& generation) {
    const std::lock_guard lock(mutex_);
    if (!frame_staged_.load(std::memory_order_relaxed)) {
        return false;
    }
    pixels.swap(staged_);
    generation = staged_generation_;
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

void WindowHandover::wait_for_news(std::chrono::steady_clock::time_point deadline) {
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
