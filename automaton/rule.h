// The channel rule: each of red, green and blue is its own Life-like population whose value is
// its age. Two or three lit neighbours in a channel keep it alive one step older (or bear it at
// age 1); any other count darkens it; age 31 wraps to 0.
#pragma once

#include "automaton/filter.h"
#include "control/globals.h"
#include "display/color.h"

#include <cstdint>

namespace ca32k {

// The rule works on the three 5-bit channels of a colour value at once, with shifts, masks and
// adds and no branch on the data: the sweep runs it for every cell of every generation.
namespace channel_rule {

constexpr std::uint32_t kChannelOnes = 0x0421; // bit 0 of each channel
constexpr std::uint32_t kChannelTops = 0x4210; // bit 4 of each channel
constexpr std::uint32_t kChannelLows = 0x3DEF; // bits 0-3 of each channel

// Bit 4 of each channel that is lit (above 0): adding 15 to bits 0-3 carries into bit 4 unless
// they are 0, and bit 4 itself is added back. Nothing carries out of a channel; bit 15 is dropped.
constexpr std::uint32_t lit_tops(std::uint32_t color) {
    return (((color & kChannelLows) + kChannelLows) | color) & kChannelTops;
}

// All five bits of each channel that is lit.
constexpr std::uint32_t lit_channels(std::uint32_t color) {
    const std::uint32_t tops = lit_tops(color);
    return (tops << 1) - (tops >> 4);
}

// The sum of lit_tops over neighbours is the three counts of lit neighbours, each 0-8, in bits
// 4-7, 9-12 and 14-17: far enough apart not to carry into each other.
constexpr std::uint32_t kCountUpperBits = 0x39CE0; // bits 1-3 of each count
constexpr std::uint32_t kCountTwos = 0x08420;      // bit 1 of each count
constexpr std::uint32_t kCountCarries = 0x42100;   // bit 4 of each count, above its bits 1-3

// All five bits of each channel whose count is 2 or 3, that is whose count shifted right by one
// is 1: bits 1-3 of the count are 001.
constexpr std::uint32_t living_channels(std::uint32_t counts) {
    const std::uint32_t not_two_or_three = (counts & kCountUpperBits) ^ kCountTwos;
    const std::uint32_t dying = (not_two_or_three + kCountUpperBits) & kCountCarries;
    const std::uint32_t living = dying ^ kCountCarries; // bits 8, 13 and 18
    return (living >> 3) - (living >> 8);
}

// Each channel one step older, 31 wrapping to 0; bit 15 is dropped.
constexpr std::uint32_t aged(std::uint32_t color) {
    return ((color & kChannelLows) + kChannelOnes) ^ (color & kChannelTops);
}

// The grey result: the average of the updated channels before the mask, where a living channel
// is its old value plus 1 (up to 32) and any other 0.
constexpr int grey_color(std::uint32_t counts, std::uint32_t centre) {
    const std::uint32_t living = living_channels(counts);
    const std::uint32_t kept = centre & living;
    const std::uint32_t sum = (kept & 31) + ((kept >> 5) & 31) + (kept >> 10) + (living & 1) +
                              ((living >> 5) & 1) + (living >> 10 & 1);
    const int gray = static_cast<int>(sum / 3);
    return make_color(gray, gray, gray);
}

} // namespace channel_rule

// The limit of the colour range, on the signed 16-bit value.
inline std::int16_t limited(std::uint32_t color) {
    const auto value = static_cast<std::int16_t>(color);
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
    using namespace channel_rule;
    const PIXEL* cell = filter->pixel;
    const std::uint32_t others = lit_tops(cell[0].color) + lit_tops(cell[1].color) +
                                 lit_tops(cell[2].color) + lit_tops(cell[5].color) +
                                 lit_tops(cell[6].color) + lit_tops(cell[7].color) +
                                 lit_tops(cell[8].color);
    const std::uint32_t with_left_lit = others + kChannelTops;
    const std::uint32_t centre = cell[kCentreCell].color;
    const std::uint32_t left = cell[3].color;
    std::int16_t finalcolor = 0;
    if (grayscale != 0) {
        const std::uint32_t left_tops = lit_tops(left);
        if (left_tops != 0 && left_tops != kChannelTops) [[unlikely]] {
            finalcolor = limited(grey_color(others + left_tops, centre));
        } else {
            const std::int16_t if_dark = limited(grey_color(others, centre));
            const std::int16_t if_lit = limited(grey_color(with_left_lit, centre));
            finalcolor = (left & 0x7FFF) != 0 ? if_lit : if_dark;
        }
    } else {
        const std::uint32_t older = aged(centre);
        const std::uint32_t if_dark = older & living_channels(others);
        const std::uint32_t if_lit = older & living_channels(with_left_lit);
        finalcolor = limited(if_dark ^ ((if_dark ^ if_lit) & lit_channels(left)));
    }
    filter->pixel[kCentreCell].color = static_cast<std::uint16_t>(finalcolor);
}

} // namespace ca32k
