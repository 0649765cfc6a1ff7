#include "automaton/filter.h"
#include "display/graphics_layer.h"

namespace ca32k {

void fill_filter(int x, int y, FILTER* filter) {
    const auto left = static_cast<std::int16_t>(x - 1);
    const auto right = static_cast<std::int16_t>(x + 1);
    const auto below = static_cast<std::int16_t>(y + 1);
    const auto above = static_cast<std::int16_t>(y - 1);
    filter->pixel[0].color = getpixel32k(left, below);
    filter->pixel[1].color = getpixel32k(x, below);
    filter->pixel[2].color = getpixel32k(right, below);
    filter->pixel[3].color = getpixel32k(left, y);
    filter->pixel[4].color = getpixel32k(x, y);
    filter->pixel[5].color = getpixel32k(right, y);
    filter->pixel[6].color = getpixel32k(left, above);
    filter->pixel[7].color = getpixel32k(x, above);
    filter->pixel[8].color = getpixel32k(right, above);
}

} // namespace ca32k
