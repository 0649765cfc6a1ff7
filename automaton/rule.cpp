/*
 * Works out a cell's next colour from its 3x3 neighbourhood: lit neighbours are counted per
 * channel, the centre's channels age or go dark, and the result overwrites the centre entry alone.
 */
#include "automaton/rule.h"

#include "control/globals.h"
#include "display/color.h"

#include <cstdint>

namespace ca32k {

void apply_rules(FILTER* filter) {
    std::int16_t litcells[3] = {0, 0, 0};
    for (int k = 0; k < 9; ++k) {
        if (k == kCentreCell) {
            continue;
        }
        const RGB pixel_rgb = color2RGB(filter->pixel[k].color);
        litcells[0] += pixel_rgb.r > 0 ? 1 : 0;
        litcells[1] += pixel_rgb.g > 0 ? 1 : 0;
        litcells[2] += pixel_rgb.b > 0 ? 1 : 0;
    }
    const RGB centre = color2RGB(filter->pixel[kCentreCell].color);
    std::int16_t colorbuf[3] = {centre.r, centre.g, centre.b};
    for (int channel = 0; channel < 3; ++channel) {
        const bool lives = litcells[channel] == 2 || litcells[channel] == 3;
        // With three lit neighbours a dark channel goes from 0 to 1; with two, age 7 becomes 8;
        // with four it drops to 0.
        colorbuf[channel] = lives ? static_cast<std::int16_t>(colorbuf[channel] + 1) : 0;
    }
    std::int16_t finalcolor = 0;
    if (grayscale != 0) {
        // The division drops the remainder, so channels 1, 0 and 0 average to grey 0.
        const int gray = (colorbuf[0] + colorbuf[1] + colorbuf[2]) / 3;
        finalcolor = static_cast<std::int16_t>(make_color(gray, gray, gray));
    } else {
        finalcolor = static_cast<std::int16_t>(make_color(colorbuf[0], colorbuf[1], colorbuf[2]));
    }
    if (finalcolor > maxcolors) {
        finalcolor = maxcolors;
    }
    filter->pixel[kCentreCell].color = static_cast<std::uint16_t>(finalcolor);
}

} // namespace ca32k
