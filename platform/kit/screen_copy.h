// The one owning form of a screen: a copy of its pixels, for a device's own thread (which must
// not read the framebuffer while the sweeps write it), for a tool's outputs and for the screen a
// run ends with.
#pragma once

#include "platform/pc/frame_view.h"

#include <cstdint>
#include <vector>

namespace ca32k {

struct ScreenCopy {
    int width = 0;
    int height = 0;
    std::vector<std::uint16_t> pixels; // row by row from the top, width values a row

    FrameView view() const { return {width, height, width, pixels.data()}; }
    bool empty() const { return pixels.empty(); }
    bool operator==(const ScreenCopy&) const = default;
};

// The screen's rows into `into`, whose memory is used again.
void copy_screen(const FrameView& screen, ScreenCopy& into);
ScreenCopy copy_of(const FrameView& screen);

} // namespace ca32k
