// Which picture the terminal gets: real pixels through the kitty graphics protocol or sixel
// graphics, or half blocks. CA32K_GRAPHICS chooses (auto, the default, asks the terminal), and
// the terminal's answers to a few queries, sent as graphics mode starts, tell what it can do and
// the size of its character cells in pixels.
#pragma once

#include "platform/terminal/input_decoder.h"
#include "platform/terminal/terminal_size.h"

#include <optional>
#include <string>

namespace ca32k {

enum class GraphicsChoice : std::uint8_t { automatic, kitty, sixel, blocks };
enum class Graphics : std::uint8_t { blocks, kitty, sixel };

// From CA32K_GRAPHICS (null or empty: automatic). nullopt and `error` for an unknown value.
std::optional<GraphicsChoice> parse_graphics_choice(const char* value, std::string& error);

// The queries for the choice, to go before the device attributes query, which every terminal
// answers, and answers after these: a kitty graphics query, the sixel colour registers, the
// cell size and the text area size in pixels. Empty for blocks.
std::string graphics_queries(GraphicsChoice choice);

// What the answers said.
struct GraphicsAnswers {
    bool kitty = false;
    bool sixel = false;
    int colour_registers = 0;
    int cell_width = 0; // from CSI 16 t
    int cell_height = 0;
    int text_area_width = 0; // from CSI 14 t
    int text_area_height = 0;

    // Takes in an answer; other events are left alone.
    void take(const TerminalEvent& event);
};

// The terminal's character cell in pixels; 0 when not known.
struct CellSize {
    int width = 0;
    int height = 0;
};

// From the terminal's size in pixels as the kernel has it, else from the answers (the cell
// size, else the text area's). A size whose text area would be larger than any screen is not
// taken: when none is left, the cell is not known and `doubt` says which size was refused
// (empty when none was told).
CellSize cell_size(const GraphicsAnswers& answers, const TerminalSize& terminal,
                   std::string& doubt);

// The picture to show once the answers are in (or their wait has run out). Automatic takes
// kitty, else sixel, where the terminal has it and its cell size is known.
Graphics choose_graphics(GraphicsChoice choice, const GraphicsAnswers& answers, CellSize cell);

// Sixel colour registers when the terminal does not say.
constexpr int kDefaultColourRegisters = 256;

} // namespace ca32k
