#include "platform/terminal/terminal_colours.h"

#include <string_view>

namespace ca32k {

std::optional<ColourMode> choose_colour_mode(const char* ca32k_colors, const char* colorterm,
                                             const char* term, std::string& error) {
    if (ca32k_colors != nullptr && *ca32k_colors != '\0') {
        const std::string_view setting = ca32k_colors;
        if (setting == "truecolor") {
            return ColourMode::truecolor;
        }
        if (setting == "256") {
            return ColourMode::palette256;
        }
        error = "CA32K_COLORS=" + std::string(setting) + " is not one of truecolor, 256";
        return std::nullopt;
    }
    if (colorterm != nullptr) {
        const std::string_view announced = colorterm;
        if (announced == "truecolor" || announced == "24bit") {
            return ColourMode::truecolor;
        }
    }
    if (term != nullptr && std::string_view(term).find("direct") != std::string_view::npos) {
        return ColourMode::truecolor;
    }
    return ColourMode::palette256;
}

} // namespace ca32k
