// The xterm 256-colour palette for pictures: each colour goes to the perceptually nearest of
// the 6x6x6 cube and the grey ramp (16-255; 0-15 are left out, as terminals theme them).
#pragma once

#include <cstdint>

namespace ca32k {

// The palette index for 0xRRGGBB, taken at the colour value's 5 bits a channel (exact for the
// screen's colours widened to 8 bits). From a table of all 32768 colours made at the first call.
std::uint8_t palette_index(std::uint32_t rgb);

// The same table, by colour value (bits 14-10 red, 9-5 green, 4-0 blue), for a loop over many
// colours.
const std::uint8_t* palette_indices();

// The colour value of 0xRRGGBB, each channel's top 5 bits.
constexpr std::uint16_t colour_value_of(std::uint32_t rgb) {
    return static_cast<std::uint16_t>((rgb >> 19 & 31) << 10 | (rgb >> 11 & 31) << 5 |
                                      (rgb >> 3 & 31));
}

// The 0xRRGGBB colour of a palette index from 16 to 255.
std::uint32_t palette_colour(int index);

} // namespace ca32k
