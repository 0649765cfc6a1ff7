/*
 * Builds the queries that ask a terminal about pixel graphics, gathers its replies and settles on
 * one way to show the picture. Replies arrive one event at a time and fill a GraphicsAnswers,
 * whose zero and false defaults stand for a question not answered. cell_size then weighs those
 * answers against the size in TerminalSize, and its result goes into choose_graphics, so the
 * automatic choice is only as good as the replies taken in before both calls.
 */
#include "platform/terminal/graphics_probe.h"

#include "platform/pc/settings.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>

namespace ca32k {

namespace {

// A one-pixel image that is only checked, never stored (a=q), with id 31 for the answer.
constexpr char kKittyQuery[] = "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\";
constexpr char kColourRegistersQuery[] = "\x1b[?1;1;0S";
constexpr char kCellSizeQuery[] = "\x1b[16t";
constexpr char kTextAreaQuery[] = "\x1b[14t";
constexpr int kMostColourRegisters = 1 << 16;

constexpr const Setting& kGraphics = setting("CA32K_GRAPHICS");
// Its words' choices: auto, kitty, sixel, blocks.
constexpr GraphicsChoice kGraphicsChoices[] = {GraphicsChoice::automatic, GraphicsChoice::kitty,
                                               GraphicsChoice::sixel, GraphicsChoice::blocks};
// Checks the count only: the choices must also stay in the order of the setting's words.
static_assert(std::size(kGraphicsChoices) == word_count(kGraphics));

} // namespace

std::optional<GraphicsChoice> parse_graphics_choice(const char* value, std::string& error) {
    return read_setting_word(kGraphics, value, kGraphicsChoices, error);
}

std::string graphics_queries(GraphicsChoice choice) {
    if (choice == GraphicsChoice::blocks) {
        return {};
    }
    return std::string(kKittyQuery) + kColourRegistersQuery + kCellSizeQuery + kTextAreaQuery;
}

void GraphicsAnswers::take(const TerminalEvent& event) {
    // Capped while still unsigned, so that a huge number cannot turn negative in the cast to int.
    const int first = static_cast<int>(std::min(event.first, 1U << 24));
    const int second = static_cast<int>(std::min(event.second, 1U << 24));
    switch (event.kind) {
    case TerminalEventKind::device_attributes_reply:
        sixel = event.first != 0;
        break;
    case TerminalEventKind::kitty_graphics_reply:
        kitty = event.first != 0;
        break;
    case TerminalEventKind::cell_size_reply:
        // These size replies give the height before the width.
        cell_height = first;
        cell_width = second;
        break;
    case TerminalEventKind::text_area_size_reply:
        text_area_height = first;
        text_area_width = second;
        break;
    case TerminalEventKind::colour_registers_reply:
        colour_registers = std::min(first, kMostColourRegisters);
        break;
    default:
        break;
    }
}

namespace {

// Checks the upper limit only; callers have already ruled out sizes of zero or less. The 64-bit
// parameters let them pass products that an int could not hold.
bool on_a_screen(std::int64_t wide, std::int64_t high) {
    return wide <= kMostScreenPixels && high <= kMostScreenPixels;
}

std::string pixels(std::int64_t wide, std::int64_t high) {
    return std::to_string(wide) + "x" + std::to_string(high) + " pixels";
}

} // namespace

CellSize cell_size(const GraphicsAnswers& answers, const TerminalSize& terminal,
                   std::string& doubt) {
    doubt.clear();
    const int columns = terminal.columns;
    const int rows = terminal.rows;
    if (columns <= 0 || rows <= 0) {
        return {};
    }
    // At least one pixel per cell, so neither division can give 0; a size of 0 falls through to
    // the answers. The remainder is dropped: 1290 pixels over 80 columns give cells 16 wide.
    if (terminal.pixels_wide >= columns && terminal.pixels_high >= rows) {
        if (on_a_screen(terminal.pixels_wide, terminal.pixels_high)) {
            return {terminal.pixels_wide / columns, terminal.pixels_high / rows};
        }
        doubt = "the terminal's size of " + pixels(terminal.pixels_wide, terminal.pixels_high) +
                " is larger than any screen";
    }
    if (answers.cell_width > 0 && answers.cell_height > 0) {
        // Widened before multiplying: a capped answer of 1 << 24 times 128 columns is already 1 <<
        // 31, too much for an int.
        if (on_a_screen(std::int64_t{answers.cell_width} * columns,
                        std::int64_t{answers.cell_height} * rows)) {
            doubt.clear(); // an earlier size refused, this one taken
            return {answers.cell_width, answers.cell_height};
        }
        doubt = "the terminal's " + std::to_string(columns) + "x" + std::to_string(rows) +
                " cells of " + pixels(answers.cell_width, answers.cell_height) +
                " are larger than any screen";
    }
    if (answers.text_area_width >= columns && answers.text_area_height >= rows) {
        if (on_a_screen(answers.text_area_width, answers.text_area_height)) {
            doubt.clear(); // an earlier size refused, this one taken
            return {answers.text_area_width / columns, answers.text_area_height / rows};
        }
        doubt = "the terminal's text area of " +
                pixels(answers.text_area_width, answers.text_area_height) +
                " is larger than any screen";
    }
    // If several sizes were refused, `doubt` names the last one; a size that was missing or below
    // one pixel per cell leaves no message.
    return {};
}

Graphics choose_graphics(GraphicsChoice choice, const GraphicsAnswers& answers, CellSize cell) {
    switch (choice) {
    case GraphicsChoice::kitty:
        return Graphics::kitty;
    case GraphicsChoice::sixel:
        return Graphics::sixel;
    case GraphicsChoice::blocks:
        return Graphics::blocks;
    case GraphicsChoice::automatic:
        break;
    }
    // Only the automatic choice gets here: a forced kitty or sixel is returned above even with an
    // unknown cell size or no matching answer.
    if (cell.width <= 0 || cell.height <= 0) {
        return Graphics::blocks;
    }
    if (answers.kitty) {
        return Graphics::kitty;
    }
    return answers.sixel ? Graphics::sixel : Graphics::blocks;
}

} // namespace ca32k
