/*
 * Settles the colour mode by testing the setting, COLORTERM and TERM in turn and returning at the
 * first that decides.
 */
#include "platform/terminal/terminal_colours.h"

#include "platform/pc/settings.h"

#include <iterator>
#include <string_view>

namespace ca32k {

namespace {

constexpr const Setting& kColours = setting("CA32K_COLORS");
// Its words' modes: truecolor, 256.
constexpr ColourMode kColourModes[] = {ColourMode::truecolor, ColourMode::palette256};
// Catches a word added without its mode, but not a changed order.
static_assert(std::size(kColourModes) == word_count(kColours));

} // namespace

std::optional<ColourMode> choose_colour_mode(const char* ca32k_colors, const char* colorterm,
                                             const char* term, std::string& error) {
    // An empty value counts as unset and goes on to detection, leaving `error` untouched.
    if (ca32k_colors != nullptr && *ca32k_colors != '\0') {
        return read_setting_word(kColours, ca32k_colors, kColourModes, error);
    }
    if (colorterm != nullptr) {
        const std::string_view announced = colorterm;
        if (announced == "truecolor" || announced == "24bit") {
            return ColourMode::truecolor;
        }
    }
    // Matches anywhere in the name, unlike COLORTERM's whole-value test; xterm-256color falls
    // through to the palette.
    if (term != nullptr && std::string_view(term).find("direct") != std::string_view::npos) {
        return ColourMode::truecolor;
    }
    return ColourMode::palette256;
}

} // namespace ca32k
