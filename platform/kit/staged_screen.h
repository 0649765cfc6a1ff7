// A copy of the screen on its way from the sweep's thread to a device's own thread (the window,
// the terminal): the sweep's thread copies the screen in, replacing one not yet taken; the
// device's thread swaps it out. Either side holds the lock only for that.
#pragma once

#include "platform/kit/screen_copy.h"
#include "platform/pc/frame_view.h"

#include <atomic>
#include <cstdint>
#include <mutex>

namespace ca32k {

class StagedScreen {
  public:
    // --- The sweep's thread ---

    // Copies the screen, showing that generation, in.
    void stage(const FrameView& screen, std::uint64_t generation);
    // A screen staged is waiting to be taken: one atomic load.
    bool waiting() const { return waiting_.load(std::memory_order_relaxed); }
    // Screens staged so far.
    std::uint64_t staged() const { return staged_; }

    // --- The device's thread ---

    // Swaps the screen staged since the last call into `screen`, with its generation into
    // `generation` when given; false when none was staged.
    bool take(ScreenCopy& screen, std::uint64_t* generation = nullptr);

  private:
    std::mutex mutex_; // of the screen and its generation
    ScreenCopy screen_;
    std::uint64_t generation_ = 0;
    std::uint64_t staged_ = 0; // touched by the sweep's thread only
    std::atomic<bool> waiting_{false};
};

} // namespace ca32k
