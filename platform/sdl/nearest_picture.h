// The screen drawn into 32-bit pixels (0x00RRGGBB, the channels widened as platform/kit/rgb888.h
// has it) at its place in a larger picture, each output pixel showing the screen pixel its
// centre falls on (nearest neighbour): whole blocks at a whole scale.
#pragma once

#include "platform/pc/frame_view.h"
#include "platform/sdl/screen_fit.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ca32k {

class NearestPicture {
  public:
    // For a screen of width x height shown at `place` (which lies inside the output).
    void set_place(int width, int height, const ScreenPlace& place);
    const ScreenPlace& place() const { return place_; }

    // Writes the place's pixels of an output whose rows start `pitch` bytes apart, and nothing
    // around it. The screen is of the size set.
    void draw(const FrameView& screen, void* pixels, std::ptrdiff_t pitch);

  private:
    int width_ = 0;
    int height_ = 0;
    ScreenPlace place_;
    std::vector<int> columns_;       // the screen's column shown in each of the place's
    std::vector<std::uint32_t> row_; // a screen row widened
};

} // namespace ca32k
