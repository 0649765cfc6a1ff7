/*
 * Copies a screen row by row into one tightly packed buffer; copy_of does the same into a fresh
 * one.
 */
#include "platform/kit/screen_copy.h"

#include <algorithm>

namespace ca32k {

void copy_screen(const FrameView& screen, ScreenCopy& into) {
    const std::size_t row_pixels = static_cast<std::size_t>(screen.width);
    into.width = screen.width;
    into.height = screen.height;
    // Resizing to the same or a smaller size allocates nothing.
    into.pixels.resize(row_pixels * static_cast<std::size_t>(screen.height));
    auto out = into.pixels.begin();
    for (int y = 0; y < screen.height; ++y) {
        out = std::copy_n(screen.row(y), row_pixels, out);
    }
}

ScreenCopy copy_of(const FrameView& screen) {
    ScreenCopy copy;
    copy_screen(screen, copy);
    return copy;
}

} // namespace ca32k
