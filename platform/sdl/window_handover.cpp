/*
 * Passes screens between two threads through one staging buffer. stage_frame overwrites a screen
 * not yet taken; take_frame swaps it out and clears the flag, so a staged screen is taken at most
 * once.
 */
#include "platform/sdl/window_handover.h"

#include <utility>

namespace ca32k {

void WindowHandover::stage_frame(const FrameView& screen, std::uint64_t generation) {
    const std::lock_guard lock(mutex_);
    copy_screen(screen, staged_);
    staged_generation_ = generation;
    ++frames_staged_;
    frame_staged_.store(true, std::memory_order_relaxed);
}

bool WindowHandover::take_frame(ScreenCopy& screen, std::uint64_t& generation) {
    const std::lock_guard lock(mutex_);
    if (!frame_staged_.load(std::memory_order_relaxed)) {
        return false;
    }
    std::swap(screen, staged_);
    generation = staged_generation_;
    frame_staged_.store(false, std::memory_order_relaxed);
    return true;
}

} // namespace ca32k
