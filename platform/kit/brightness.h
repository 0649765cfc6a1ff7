// The display's brightness (CA32K_BRIGHTNESS): the 8-bit value each of a channel's 32 levels is
// shown as in the window, the terminal and the page, chosen once when the device opens. It is
// the display's alone: the screen, screenshots, renders and checksums keep the exact colours
// (platform/kit/rgb888.h). At 1 (`exact`, the default) the levels are that widening itself; at a
// brightness b a widened value, as a fraction x of 255, is shown as b·x / (1 + (b − 1)·x): the
// dark channels b times as bright, rising ever more gently to the brightest, which stays 255,
// with 0 still black and every level distinct.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ca32k {

constexpr double kExactBrightness = 1;
constexpr double kMostBrightness = 4;

// The value each channel level 0-31 is shown as.
using ChannelLevels = std::array<std::uint8_t, 32>;

// A brightness as the user writes it: `exact` (1), or a plain decimal number from 1 to 4 ("2",
// "1.5", "3."). No sign, exponent or blanks.
std::optional<double> parse_brightness(std::string_view text);

// The line (without the program's name) that reports a brightness the setting does not take.
std::string brightness_error(std::string_view text);

// The levels for a brightness from 1 to kMostBrightness.
ChannelLevels brightness_levels(double brightness);

// The levels of the exact colours: widen_channel's.
const ChannelLevels& exact_levels();

// The levels from CA32K_BRIGHTNESS (unset or empty: exact), or nullopt with brightness_error's
// line in `error`.
std::optional<ChannelLevels> brightness_setting(std::string& error);

// The levels as parts of a 32-bit pixel: each channel's value moved to its place, so that a
// colour's pixel is three small lookups put together. `opaque` is added to every pixel (an
// alpha byte).
class PixelLevels {
  public:
    PixelLevels(const ChannelLevels& levels, int red_shift, int green_shift, int blue_shift,
                std::uint32_t opaque = 0);

    // A 15-bit colour value (bit 15 is ignored).
    std::uint32_t operator()(std::uint16_t colour) const {
        return red_[(colour >> 10) & 31] | green_[(colour >> 5) & 31] | blue_[colour & 31];
    }

  private:
    std::array<std::uint32_t, 32> red_{};
    std::array<std::uint32_t, 32> green_{};
    std::array<std::uint32_t, 32> blue_{};
};

// A pixel of the exact colours as 0xRRGGBB (rgb888's) shown at `levels` instead: a widened
// channel's top five bits are its level.
inline std::uint32_t rgb_at_levels(const ChannelLevels& levels, std::uint32_t rgb) {
    return std::uint32_t{levels[rgb >> 19 & 31]} << 16 |
           std::uint32_t{levels[rgb >> 11 & 31]} << 8 | levels[rgb >> 3 & 31];
}

// The same for `count` pixels, in place (at exact_levels(), left as they are).
void show_at_levels(const ChannelLevels& levels, std::uint32_t* pixels, std::size_t count);

} // namespace ca32k
