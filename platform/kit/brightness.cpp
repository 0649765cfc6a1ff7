/*
 * Builds the table of 32 display levels for a brightness and applies it to pixels. The setting's
 * text goes through parse_brightness to a number and through brightness_levels to a table. That
 * table then serves either PixelLevels, which makes pixels from 15-bit colours, or show_at_levels,
 * which changes finished pixels in place.
 */
#include "platform/kit/brightness.h"

#include "platform/kit/rgb888.h"
#include "platform/pc/plain_decimal.h"
#include "platform/pc/settings.h"

#include <cmath>

namespace ca32k {

namespace {

constexpr const Setting& kBrightness = setting("CA32K_BRIGHTNESS"); // exact, else a number
// parse_brightness compares the text with the whole of words, which works only while that holds a
// single word.
static_assert(word_count(kBrightness) == 1);

ChannelLevels make_exact_levels() {
    ChannelLevels levels{};
    for (int v = 0; v < 32; ++v) {
        levels[static_cast<std::size_t>(v)] = widen_channel(v);
    }
    return levels;
}

} // namespace

std::optional<double> parse_brightness(std::string_view text) {
    if (text == kBrightness.words) {
        return kExactBrightness;
    }
    return plain_decimal_within(text, kExactBrightness, kMostBrightness);
}

std::string brightness_error(std::string_view text) {
    return setting_error(kBrightness, text);
}

const ChannelLevels& exact_levels() {
    static const ChannelLevels levels = make_exact_levels();
    return levels;
}

ChannelLevels brightness_levels(double brightness) {
    if (brightness == kExactBrightness) {
        return exact_levels();
    }
    ChannelLevels levels{};
    for (int v = 0; v < 32; ++v) {
        const double widened = widen_channel(v);
        // A widened 132 at brightness 2 gives 67320 / 387, rounded to 174, while 0 and 255 stay
        // put. From brightness 1 up the divisor is at least 255.
        const double shown = 255 * brightness * widened / (255 + (brightness - 1) * widened);
        levels[static_cast<std::size_t>(v)] = static_cast<std::uint8_t>(std::lround(shown));
    }
    return levels;
}

std::optional<ChannelLevels> brightness_setting(std::string& error) {
    const std::string_view text = setting_text(kBrightness); // unset or empty: exact
    const std::optional<double> brightness = parse_brightness(text);
    if (!brightness) {
        error = brightness_error(text);
        return std::nullopt;
    }
    return brightness_levels(*brightness);
}

PixelLevels::PixelLevels(const ChannelLevels& levels, int red_shift, int green_shift,
                         int blue_shift, std::uint32_t opaque) {
    for (std::size_t v = 0; v < levels.size(); ++v) {
        const std::uint32_t level = levels[v];
        red_[v] = level << red_shift;
        green_[v] = level << green_shift;
        // Only the blue part carries opaque, which is enough because the three parts are ORed
        // together.
        blue_[v] = level << blue_shift | opaque;
    }
}

void show_at_levels(const ChannelLevels& levels, std::uint32_t* pixels, std::size_t count) {
    // Tables are compared by content, so a copy of the exact levels also counts.
    if (levels == exact_levels()) {
        return;
    }
    for (std::size_t i = 0; i < count; ++i) {
        // The pixels must still hold exact colours, since a second pass would brighten them again.
        pixels[i] = rgb_at_levels(levels, pixels[i]);
    }
}

} // namespace ca32k
