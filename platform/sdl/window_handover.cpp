#include "platform/sdl/window_handover.h"

#include "platform/screen_copy.h"

namespace ca32k {

void WindowHandover::stage_frame(int width, int height, std::uint64_t generation) {
    const std::lock_guard lock(mutex_);
    copy_screen(width, height, staged_);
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

} // namespace ca32k
