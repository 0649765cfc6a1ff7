/*
 * Passes whole screens between two threads through a single slot: staging overwrites a screen
 * still waiting there, so a slow taker skips to the newest one.
 */
#include "platform/kit/staged_screen.h"

#include <utility>

namespace ca32k {

void StagedScreen::stage(const FrameView& screen, std::uint64_t generation) {
    const std::lock_guard lock(mutex_);
    copy_screen(screen, screen_);
    generation_ = generation;
    ++staged_;
    waiting_.store(true, std::memory_order_relaxed);
}

bool StagedScreen::take(ScreenCopy& screen, std::uint64_t* generation) {
    const std::lock_guard lock(mutex_);
    if (!waiting_.load(std::memory_order_relaxed)) {
        return false;
    }
    // The caller's previous screen lands here and stays until the next stage copies over it.
    std::swap(screen, screen_);
    if (generation != nullptr) {
        *generation = generation_;
    }
    waiting_.store(false, std::memory_order_relaxed);
    return true;
}

} // namespace ca32k
