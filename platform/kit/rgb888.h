// The screen's colours at 8 bits a channel, as every picture of the screen shows them (PNG files,
// videos, the window, the terminal, the web page): a 5-bit channel v becomes (v << 3) | (v >> 2),
// so 0 stays 0 and 31 becomes 255.
#pragma once

#include <cstdint>

namespace ca32k {

// The low 5 bits of v widened.
constexpr std::uint8_t widen_channel(int v) {
    return static_cast<std::uint8_t>(((v & 31) << 3) | ((v & 31) >> 2));
}

struct Rgb888 {
    std::uint8_t red;
    std::uint8_t green;
    std::uint8_t blue;
};

// A 15-bit colour value's three channels widened (bit 15 is ignored).
constexpr Rgb888 widen_colour(std::uint16_t colour) {
    return {widen_channel(colour >> 10), widen_channel(colour >> 5), widen_channel(colour)};
}

// The same as one number, 0xRRGGBB: each channel's five bits moved to the top of its byte, and
// their top three copied below them, in one word (a loop of these compiles to vector code).
constexpr std::uint32_t rgb888(std::uint16_t colour) {
    const std::uint32_t c = colour;
    const std::uint32_t high = (c & 0x7C00) << 9 | (c & 0x03E0) << 6 | (c & 0x001F) << 3;
    return high | (high >> 5 & 0x070707);
}

} // namespace ca32k

// widen_channel for each lane of a vector of unsigned integers (the compiler's vector types), for
// pictures widened a vector of pixels at a time.
template <class Lanes> constexpr Lanes widen_channel_lanes(Lanes v) {
    const Lanes channel = v & 31;
    return (channel << 3) | (channel >> 2);
}
