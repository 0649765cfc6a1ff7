/*
 * Settles on 24-bit colour or the 256-colour palette by asking three strings in turn, the first
 * with an answer winning: the program's own setting, COLORTERM, then TERM.
 */
#include "platform/terminal/terminal_colors.h"

#include "platform/setting_words.h"

#include <string_view>

namespace ca32k {

namespace {

constexpr SettingWord<ColorMode> kColorWords[] = {
    {"truecolor", ColorMode::truecolor},
    {"256", ColorMode::palette256},
};

} // namespace

std::optional<ColorMode> choose_color_mode(const char* ca32k_colors, const char* colorterm,
                                           const char* term, std::string& error) {
    // Empty counts as unset. Anything else is final: a word not in the table never falls through
    // to the guesses below.
    if (ca32k_colors != nullptr && *ca32k_colors != '\0') {
        return read_setting_word("CA32K_COLORS", ca32k_colors, kColorWords, error);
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

} // namespace ca32k
