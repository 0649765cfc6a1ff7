// Colours as the eye sees them: a channel in linear light (the light a screen gives off, which
// adds up as light does), and the OKLab space, in which distances follow perceived differences.
#pragma once

#include <cstdint>

namespace ca32k {

struct Oklab {
    float l = 0; // lightness, 0 (black) to 1 (white)
    float a = 0; // green (negative) to red
    float b = 0; // blue (negative) to yellow
};

// A 5-bit channel, widened to 8 bits as on the screen, in linear light: 0 to kLinearOne.
constexpr std::uint32_t kLinearOne = 65535;
std::uint32_t linear_channel(int channel);

// The OKLab colour of linear red, green and blue, each 0 to 1.
Oklab oklab_from_linear(double r, double g, double b);

// The same to about five decimal places, faster (for a colour of every frame's box).
Oklab oklab_from_linear_fast(float r, float g, float b);

// The OKLab colours of all 32768 colour values (bits 14-10 red, 9-5 green, 4-0 blue), made at
// the first call.
const Oklab* oklab_table();

inline const Oklab& oklab_of_colour(std::uint16_t colour) {
    return oklab_table()[colour & 0x7FFFu];
}

// An 8-bit sRGB channel in linear light, 0 to 1.
double linear_from_srgb(int value);

} // namespace ca32k
