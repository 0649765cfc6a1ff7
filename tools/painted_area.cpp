#include "tools/painted_area.h"

#include <algorithm>

namespace ca32k {

PaintedArea painted_area(const Window& window, int screen_width, int screen_height) {
    // Column x pairs with column width - 1 - x, row y with row height - 1 - y.
    const int x = std::clamp(window.xs, 0, screen_width / 2);
    const int y = std::clamp(window.ys, 0, screen_height / 2);
    return {x, y, screen_width - 2 * x, screen_height - 2 * y};
}

FrameView crop_view(const FrameView& screen, const PaintedArea& area) {
    return {area.width, area.height, screen.stride, screen.row(area.y) + area.x};
}

} // namespace ca32k
