// The frame contract: a screen as a device, or anything else that reads it, sees it. The kernel
// hands a device one view of its framebuffer when it opens it, and the device reads the screen
// through that view alone; a copy of the screen (platform/kit/screen_copy.h) has a view of its own.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ca32k {

// width x height 15-bit colour values (red in bits 14-10, green 9-5, blue 4-0), row by row from
// the top, each row from the left; the first value of row y + 1 comes `stride` values after that
// of row y. The values are read, never written, through it.
struct FrameView {
    int width = 0;
    int height = 0;
    std::ptrdiff_t stride = 0;
    const std::uint16_t* rows = nullptr; // the first row

    const std::uint16_t* row(int y) const { return rows + y * stride; }
};

} // namespace ca32k
