/*
 * Reads the scale setting from text and applies it, to place the screen in an output and to size a
 * window. Parsing tries the words first and a whole number second. The automatic, integer and fit
 * kinds are handed to the functions of screen_fit; a fixed factor is worked out here, with
 * fit_screen as its fallback.
 */
#include "platform/sdl/scale_setting.h"

#include "platform/pc/setting_words.h"

#include <algorithm>
#include <charconv>
#include <string_view>

namespace ca32k {

namespace {

constexpr SettingWord<ScaleSetting> kScaleWords[] = {
    {"auto", ScaleSetting{}},
    {"integer", ScaleSetting{ScaleSetting::Kind::integer, 1}},
    {"fit", ScaleSetting{ScaleSetting::Kind::fit, 1}},
};

} // namespace

std::optional<ScaleSetting> parse_scale_setting(const char* value, std::string& error) {
    if (const std::optional<ScaleSetting> word = find_setting_word(value, kScaleWords)) {
        return word;
    }
    const std::string_view text = value;
    int factor = 0;
    const auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), factor);
    // The end check refuses trailing characters: "2x" reads as 2 but stops before the x. "-3"
    // reads whole and fails the range instead.
    if (status == std::errc{} && end == text.data() + text.size() && factor >= 1 &&
        factor <= kLargestScaleFactor) {
        return ScaleSetting{ScaleSetting::Kind::factor, factor};
    }
    error = setting_error("CA32K_SCALE", text,
                          setting_words_text(kScaleWords) + " or a whole number from 1 to " +
                              std::to_string(kLargestScaleFactor));
    return std::nullopt;
}

ScreenPlace place_screen(const ScaleSetting& setting, int output_width, int output_height,
                         int width, int height) {
    if (output_width <= 0 || output_height <= 0 || width <= 0 || height <= 0) {
        return {};
    }
    switch (setting.kind) {
    case ScaleSetting::Kind::automatic:
        return fill_screen(output_width, output_height, width, height);
    case ScaleSetting::Kind::integer:
        break;
    case ScaleSetting::Kind::fit:
        return fit_screen_shape(output_width, output_height, width, height);
    case ScaleSetting::Kind::factor: {
        // A factor too large for the output comes down to the largest that fits: factor 3 for
        // 640x480 in 1600x1200 meets quotients 2 and 2, so the place is 1280x960 at 160,120.
        const int scale = std::min({setting.factor, output_width / width, output_height / height});
        // Zero means the output is smaller than the screen in some direction; fit_screen below
        // then shrinks it with the shape kept.
        if (scale < 1) {
            break;
        }
        return {(output_width - width * scale) / 2, (output_height - height * scale) / 2,
                width * scale, height * scale};
    }
    }
    return fit_screen(output_width, output_height, width, height);
}

int window_scale(const ScaleSetting& setting, int area_width, int area_height, int frame_width,
                 int frame_height, int width, int height) {
    // The frame is taken off before dividing because it does not grow with the scale.
    const int scale =
        whole_scale_within(area_width - frame_width, area_height - frame_height, width, height);
    return setting.kind == ScaleSetting::Kind::factor ? std::min(scale, setting.factor) : scale;
}

} // namespace ca32k
