#include "platform/terminal/terminal_colors.h"

#include <string_view>

namespace ca32k {

namespace {

constexpr int kCubeLevels[6] = {0, 95, 135, 175, 215, 255};
constexpr int kCubeStart = 16;
constexpr int kGreyStart = 232;
constexpr int kGreySteps = 24; // 8, 18, ... 238

int nearest_cube_level(int v) {
    if (v < 48) {
        return 0;
    }
    if (v < 115) {
        return 1;
    }
    return (v - 35) / 40;
}

int square(int v) {
    return v * v;
}

} // namespace

std::optional<ColorMode> choose_color_mode(const char* ca32k_colors, const char* colorterm,
                                           const char* term, std::string& error) {
    if (ca32k_colors != nullptr && *ca32k_colors != '\0') {
        const std::string_view setting = ca32k_colors;
        if (setting == "truecolor") {
            return ColorMode::truecolor;
        }
        if (setting == "256") {
            return ColorMode::palette256;
        }
        error = "CA32K_COLORS=" + std::string(setting) + " is not one of truecolor, 256";
        return std::nullopt;
    }
    if (colorterm != nullptr) {
        const std::string_view announced = colorterm;
        if (announced == "truecolor" || announced == "24bit") {
            return ColorMode::truecolor;
        }
    }
    if (term != nullptr && std::string_view(term).find("direct") != std::string_view::npos) {
        return ColorMode::truecolor;
    }
    return ColorMode::palette256;
}

std::uint8_t palette_index(std::uint32_t rgb) {
    const int r = static_cast<int>((rgb >> 16) & 0xFF);
    const int g = static_cast<int>((rgb >> 8) & 0xFF);
    const int b = static_cast<int>(rgb & 0xFF);
    const int cr = nearest_cube_level(r);
    const int cg = nearest_cube_level(g);
    const int cb = nearest_cube_level(b);
    const int cube_distance =
        square(r - kCubeLevels[cr]) + square(g - kCubeLevels[cg]) + square(b - kCubeLevels[cb]);
    const int average = (r + g + b) / 3;
    int step = (average - 3) / 10;
    step = step < 0 ? 0 : (step >= kGreySteps ? kGreySteps - 1 : step);
    const int grey = 8 + 10 * step;
    const int grey_distance = square(r - grey) + square(g - grey) + square(b - grey);
    if (grey_distance < cube_distance) {
        return static_cast<std::uint8_t>(kGreyStart + step);
    }
    return static_cast<std::uint8_t>(kCubeStart + 36 * cr + 6 * cg + cb);
}

} // namespace ca32k
