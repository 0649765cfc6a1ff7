#include "automaton/neighbourhood.h"

#include "display/graphics_layer.h"

namespace ca32k {

void fill_filter(int x, int y, FILTER* filter) {
    fill_filter_through<getpixel32k>(x, y, filter);
}

} // namespace ca32k
