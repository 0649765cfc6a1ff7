#include "platform/kit/brightness.h"

#include "platform/kit/rgb888.h"
#include "platform/pc/setting_words.h"

#include <cmath>
#include <cstdlib>

namespace ca32k {

namespace {

constexpr SettingWord<double> kBrightnessWords[] = {{"exact", kExactBrightness}};

// Digits with at most one point among or after them, one digit at least.
bool plain_decimal(std::string_view text) {
    bool digit = false;
    bool point = false;
    for (const char c : text) {
        if (c >= '0' && c <= '9') {
            digit = true;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    return digit;
}

ChannelLevels make_exact_levels() {
    ChannelLevels levels{};
    for (int v = 0; v < 32; ++v) {
        levels[static_cast<std::size_t>(v)] = widen_channel(v);
    }
    return levels;
}

} // namespace

std::optional<double> parse_brightness(std::string_view text) {
    const std::string value(text);
    if (const std::optional<double> word = find_setting_word(value.c_str(), kBrightnessWords);
        word && !text.empty()) {
        return word;
    }
    if (!plain_decimal(text)) {
        return std::nullopt;
    }
    const double brightness = std::strtod(value.c_str(), nullptr);
    if (brightness < kExactBrightness || brightness > kMostBrightness) {
        return std::nullopt;
    }
    return brightness;
}

std::string brightness_error(std::string_view text) {
    return setting_error("CA32K_BRIGHTNESS", text,
                         setting_words_text(kBrightnessWords) + " or a number from 1 to 4");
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
        const double shown = 255 * brightness * widened / (255 + (brightness - 1) * widened);
        levels[static_cast<std::size_t>(v)] = static_cast<std::uint8_t>(std::lround(shown));
    }
    return levels;
}

std::optional<ChannelLevels> brightness_setting(std::string& error) {
    const char* setting = std::getenv("CA32K_BRIGHTNESS");
    if (setting == nullptr || *setting == '\0') {
        return exact_levels();
    }
    const std::optional<double> brightness = parse_brightness(setting);
    if (!brightness) {
        error = brightness_error(setting);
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
        blue_[v] = level << blue_shift | opaque;
    }
}

void show_at_levels(const ChannelLevels& levels, std::uint32_t* pixels, std::size_t count) {
    if (levels == exact_levels()) {
        return;
    }
    for (std::size_t i = 0; i < count; ++i) {
        pixels[i] = rgb_at_levels(levels, pixels[i]);
    }
}

} // namespace ca32k
