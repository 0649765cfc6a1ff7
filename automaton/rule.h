// The channel rule: each of red, green and blue is its own Life-like population whose value is
// its age. Two or three lit neighbours in a channel keep it alive one step older (or bear it at
// age 1); any other count darkens it; age 31 wraps to 0.
#pragma once

#include "automaton/channel_bits.h"
#include "automaton/filter.h"
#include "system/globals.h"

#include <cstdint>

namespace ca32k {

// The limit of the colour range, on the signed 16-bit value.
inline std::int16_t limited(std::uint32_t colour) {
    const auto value = static_cast<std::int16_t>(colour);
    return value > maxcolors ? maxcolors : value;
}

// Computes the centre's new colour from the nine colours of `filter` into pixel[4].color.
// Reads grayscale and maxcolors. Inline for the sweep.
//
// In the sweep the left neighbour (cell 3) is the pixel written just before, so a cell cannot
// start until the previous one is stored. To keep that chain from one cell to the next short,
// the result is worked out for the left neighbour dark and lit before it is looked at: in
// colour each channel takes its value from one of the two by whether the left neighbour is lit
// in that channel; in grey the left neighbour is grey as well (every channel lit or every one
// dark) on all that the system paints, and any other left neighbour takes the longer way.
inline void apply_rules(FILTER* filter) {
    using namespace channel_bits;
    const PIXEL* cell = filter->pixel;
    const std::uint32_t counts =
        lit_counts(cell[0].color, cell[1].color, cell[2].color, cell[5].color, cell[6].color,
                   cell[7].color, cell[8].color);
    const std::uint32_t living = living_channels(counts);
    const std::uint32_t centre = cell[kCentreCell].color;
    const std::uint32_t left = cell[3].color;
    std::uint32_t finalcolor = 0;
    if (grayscale != 0) {
        const auto left_tops = static_cast<std::uint32_t>(lit_tops(left));
        // Neither 0 nor kTops, in one comparison, so that there is one well-predicted branch.
        if (left_tops - 1 < kTops - 1) [[unlikely]] {
            finalcolor = low_half(grey_results(living_channels(counts + (left_tops >> 4)), centre));
        } else {
            const std::uint32_t both = grey_results(living, centre);
            finalcolor = (left & 0x7FFF) != 0 ? high_half(both) : low_half(both);
        }
    } else {
        // aged() leaves the high half 0, so the ANDs pick the low half of `living`.
        const std::uint32_t older = aged(centre);
        const std::uint32_t if_dark = older & living;
        const std::uint32_t differs = older & (living ^ (living >> 16));
        finalcolor = if_dark ^ (differs & lit_channels(left));
    }
    filter->pixel[kCentreCell].color = static_cast<std::uint16_t>(limited(finalcolor));
}

} // namespace ca32k
