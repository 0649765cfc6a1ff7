// The screen as the canvas takes it: RGBA bytes, each channel widened as every picture of the
// screen has it (platform/kit/rgb888.h), or at the brightness's levels, opaque.
#pragma once

#include "platform/kit/brightness.h"
#include "platform/pc/frame_view.h"

#include <cstdint>

namespace ca32k {

// Writes screen.width x screen.height pixels to `rgba`, row by row without gaps: red in the
// lowest byte of each value, alpha (255) in the highest.
void widen_to_rgba(const FrameView& screen, std::uint32_t* rgba);
// The same with each channel at `levels` (exact_levels(): as above).
void widen_to_rgba(const FrameView& screen, const ChannelLevels& levels, std::uint32_t* rgba);

} // namespace ca32k
