// The terminal's colours: 24-bit where the terminal announces it, else the 256-colour palette.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace ca32k {

enum class ColourMode : std::uint8_t { truecolor, palette256 };

// From CA32K_COLORS (truecolor or 256) when it is set, else truecolor when COLORTERM is
// truecolor or 24bit or TERM names direct colour (xterm-direct, ...), else 256. Any argument
// may be null (variable unset). A CA32K_COLORS of another value gives nullopt and `error`.
std::optional<ColourMode> choose_colour_mode(const char* ca32k_colors, const char* colorterm,
                                             const char* term, std::string& error);

} // namespace ca32k
