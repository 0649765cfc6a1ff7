// The screen drawn into 32-bit pixels (0x00RRGGBB, the channels widened as platform/kit/rgb888.h
// has it, or at the brightness's levels) at its place in a larger picture, each output pixel
// showing the screen pixel its centre falls on (nearest neighbour): whole blocks at a whole
// scale.
#pragma once

#include "platform/kit/brightness.h"
#include "platform/pc/frame_view.h"
#include "platform/sdl/screen_fit.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace ca32k {

class NearestPicture {
  public:
    // For a screen of width x height shown at `place` (which lies inside the output).
    void set_place(int width, int height, const ScreenPlace& place);
    const ScreenPlace& place() const { return place_; }

    // The levels each channel is shown at (exact_levels(), the default: the widening itself).
    void set_levels(const ChannelLevels& levels);

    // Writes the place's pixels of an output whose rows start `pitch` bytes apart, and nothing
    // around it. The screen is of the size set.
    void draw(const FrameView& screen, void* pixels, std::ptrdiff_t pitch);

  private:
    void widen_row(const std::uint16_t* row, std::uint32_t* out) const;

    int width_ = 0;
    int height_ = 0;
    ScreenPlace place_;
    std::vector<int> columns_;          // the screen's column shown in each of the place's
    std::vector<std::uint32_t> row_;    // a screen row widened
    std::optional<PixelLevels> levels_; // unless exact
};

} // namespace ca32k
