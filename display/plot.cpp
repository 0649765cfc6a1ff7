#include "display/plot.h"

#include "control/globals.h"
#include "display/color.h"
#include "display/graphics_layer.h"

#include <cstdint>

namespace ca32k {

void plot4(int x, int y, int color) {
    const auto x1 = static_cast<std::int16_t>(maxx - x);
    const auto y1 = static_cast<std::int16_t>(maxy - y);
    const int c = realcolor(color);
    putpixel(x, y, c);
    putpixel(x1, y, c);
    putpixel(x, y1, c);
    putpixel(x1, y1, c);
}

} // namespace ca32k
