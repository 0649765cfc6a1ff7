/*
 * Places a screen in an output with integer arithmetic alone. fill_screen works out both the
 * whole-scale place and the shape-keeping one and picks between them; fit_screen itself turns to
 * the shape-keeping one when scale 1 does not fit. Centring halves round down, so an odd spare
 * pixel ends up at the right or bottom.
 */
#include "platform/sdl/screen_fit.h"

#include <algorithm>
#include <cstdint>

namespace ca32k {

int whole_scale_within(int area_width, int area_height, int width, int height) {
    if (width <= 0 || height <= 0) {
        return 1;
    }
    return std::max(1, std::min(area_width / width, area_height / height));
}

ScreenPlace fit_screen_shape(int output_width, int output_height, int width, int height) {
    ScreenPlace place;
    // Cross-multiplied, the two shapes compare without rounding, and 64 bits hold the products.
    // For 640x480 in 1920x1080 the height limits: 1080 high, 640 * 1080 / 480 = 1440 wide, x =
    // 240.
    if (std::int64_t{output_width} * height <= std::int64_t{output_height} * width) {
        place.width = output_width; // the output is narrower than the screen's shape
        place.height = static_cast<int>(std::int64_t{height} * output_width / width);
    } else {
        place.height = output_height;
        place.width = static_cast<int>(std::int64_t{width} * output_height / height);
    }
    place.x = (output_width - place.width) / 2;
    place.y = (output_height - place.height) / 2;
    return place;
}

ScreenPlace fit_screen(int output_width, int output_height, int width, int height) {
    if (output_width <= 0 || output_height <= 0 || width <= 0 || height <= 0) {
        return {};
    }
    const int scale = std::min(output_width / width, output_height / height);
    if (scale < 1) {
        return fit_screen_shape(output_width, output_height, width, height);
    }
    return {(output_width - width * scale) / 2, (output_height - height * scale) / 2, width * scale,
            height * scale};
}

ScreenPlace fill_screen(int output_width, int output_height, int width, int height) {
    const ScreenPlace whole = fit_screen(output_width, output_height, width, height);
    const ScreenPlace shape = fit_screen_shape(output_width, output_height, width, height);
    // In 1920x1080, 640x480 gives 1280 against 1440: 5120 >= 4320 keeps the whole scale. In
    // 1280x800 it gives 640 against 1066: 2560 < 3198 takes the shape.
    return 4 * std::int64_t{whole.width} >= 3 * std::int64_t{shape.width} ? whole : shape;
}

} // namespace ca32k
