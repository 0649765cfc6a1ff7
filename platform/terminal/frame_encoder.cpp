#include "platform/terminal/frame_encoder.h"

#include "platform/terminal/palette_256.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <string_view>

namespace ca32k {

namespace {

constexpr std::string_view kTooSmallNotice = "Terminal too small for ca32k";

// The most one cell can take: a cursor move, both colours in 24 bits, a block.
constexpr std::size_t kLongestCell = 16 + 40 + 3;

// Decimal text of 0-255, for colour channels and palette numbers.
struct Decimal {
    char digits[3];
    std::uint8_t length;
};
constexpr auto kDecimals = [] {
    std::array<Decimal, 256> table{};
    for (unsigned v = 0; v < 256; ++v) {
        Decimal& d = table[v];
        if (v >= 100) {
            d = {{static_cast<char>('0' + v / 100), static_cast<char>('0' + v / 10 % 10),
                  static_cast<char>('0' + v % 10)},
                 3};
        } else if (v >= 10) {
            d = {{static_cast<char>('0' + v / 10), static_cast<char>('0' + v % 10), 0}, 2};
        } else {
            d = {{static_cast<char>('0' + v), 0, 0}, 1};
        }
    }
    return table;
}();

// How a cell shows its two pixels: which of them the foreground and the background colour
// must be, and the character. A cell of one colour needs only one of them.
enum class Glyph : std::uint8_t { upper_half, lower_half, full, space };
constexpr std::string_view kGlyphText[] = {"\u2580", "\u2584", "\u2588", " "};

// Writes into room made beforehand for the worst case: no test per byte.
struct CellWriter {
    char* end;

    void put(char c) { *end++ = c; }
    void text(std::string_view s) {
        std::memcpy(end, s.data(), s.size());
        end += s.size();
    }
    void byte_number(unsigned v) {
        const Decimal& d = kDecimals[v & 0xFF];
        std::memcpy(end, d.digits, 3);
        end += d.length;
    }
    void number(unsigned v) { end = std::to_chars(end, end + 10, v).ptr; }
    void cursor(int row, int column) {
        text("\x1b[");
        number(static_cast<unsigned>(row + 1));
        put(';');
        number(static_cast<unsigned>(column + 1));
        put('H');
    }
    void forward(int columns) {
        text("\x1b[");
        if (columns > 1) {
            number(static_cast<unsigned>(columns));
        }
        put('C');
    }
    void colour(bool foreground, std::uint32_t value, ColourMode mode) {
        if (mode == ColourMode::truecolor) {
            text(foreground ? "38;2;" : "48;2;");
            byte_number(value >> 16);
            put(';');
            byte_number(value >> 8);
            put(';');
            byte_number(value);
        } else {
            text(foreground ? "38;5;" : "48;5;");
            byte_number(value);
        }
    }
};

// The colours the terminal draws with now, each when known (a space sets only the background).
struct Pen {
    std::uint32_t foreground = 0;
    std::uint32_t background = 0;
    bool foreground_known = false;
    bool background_known = false;
};

// How to draw a cell: the character and the colours it needs.
struct CellForm {
    Glyph glyph;
    bool set_foreground;
    bool set_background;
    std::uint32_t foreground;
    std::uint32_t background;
};

// The way to draw a cell whose upper pixel is `upper` and lower `lower` that needs the fewest
// colour changes from the pen (and so the fewest bytes): an upper half block in the pen's colours
// or a lower half block with them the other way round; for one colour, a space in the background
// colour or a full block in the foreground one.
CellForm cheapest_form(std::uint32_t upper, std::uint32_t lower, const Pen& pen) {
    const bool fg_upper = pen.foreground_known && pen.foreground == upper;
    const bool bg_upper = pen.background_known && pen.background == upper;
    if (upper == lower) {
        if (bg_upper || !fg_upper) { // a space is the shorter character
            return {Glyph::space, false, !bg_upper, pen.foreground, upper};
        }
        return {Glyph::full, false, false, upper, pen.background};
    }
    const bool fg_lower = pen.foreground_known && pen.foreground == lower;
    const bool bg_lower = pen.background_known && pen.background == lower;
    const int upper_half_kept = int{fg_upper} + int{bg_lower};
    const int lower_half_kept = int{fg_lower} + int{bg_upper};
    // Where each keeps one colour, both set the same other one: the upper half then.
    const bool lower_half = lower_half_kept > upper_half_kept;
    if (lower_half) {
        return {Glyph::lower_half, !fg_lower, !bg_upper, lower, upper};
    }
    return {Glyph::upper_half, !fg_upper, !bg_lower, upper, lower};
}

std::uint32_t terminal_colour(std::uint32_t rgb, ColourMode mode) {
    return mode == ColourMode::truecolor ? rgb : palette_index(rgb);
}

} // namespace

void FrameEncoder::forget() {
    columns_ = -1;
    rows_ = -1;
    notice_shown_ = false;
    foreground_known_ = false;
    background_known_ = false;
}

void FrameEncoder::start_layout(const FrameLayout& layout, std::string& out) {
    columns_ = layout.columns;
    rows_ = layout.rows;
    notice_shown_ = false;
    foreground_known_ = false;
    background_known_ = false;
    pixels_wide_ = layout.pixels_wide;
    shown_.assign(static_cast<std::size_t>(layout.pixels_wide) * (layout.pixels_high / 2),
                  kUnknown);
    out += "\x1b[0m\x1b[2J";
}

void FrameEncoder::encode_too_small(const FrameLayout& layout, std::string& out) {
    if (notice_shown_ && layout.columns == columns_ && layout.rows == rows_) {
        return;
    }
    start_layout(layout, out);
    notice_shown_ = true;
    if (layout.columns > 0 && layout.rows > 0) {
        out += "\x1b[H";
        out += kTooSmallNotice.substr(0, static_cast<std::size_t>(layout.columns));
    }
}

void FrameEncoder::encode(const FrameLayout& layout, const std::vector<std::uint32_t>& pixels,
                          ColourMode mode, std::string& out) {
    if (notice_shown_ || layout.columns != columns_ || layout.rows != rows_ ||
        layout.pixels_wide != pixels_wide_ ||
        shown_.size() != static_cast<std::size_t>(layout.pixels_wide) * (layout.pixels_high / 2)) {
        start_layout(layout, out);
    }
    const int wide = layout.pixels_wide;
    // Room for the worst case, made once: a string would fill it with zeros at every frame.
    if (scratch_.size() < shown_.size() * kLongestCell) {
        scratch_.resize(shown_.size() * kLongestCell);
    }
    CellWriter writer{scratch_.data()};
    Pen pen{foreground_, background_, foreground_known_, background_known_};
    int cursor_row = -1;
    int cursor_column = -1;
    // The cells that change, as (upper, lower) pairs in terminal colours, a row at a time: each
    // cell's form looks at the next one's colours.
    std::vector<std::uint32_t>& changed = changed_;
    std::vector<int>& columns = changed_columns_;
    for (int row = 0; row < layout.pixels_high / 2; ++row) {
        const std::uint32_t* upper = pixels.data() + static_cast<std::size_t>(2 * row) * wide;
        const std::uint32_t* lower = upper + wide;
        std::uint64_t* shown = shown_.data() + static_cast<std::size_t>(row) * wide;
        changed.clear();
        columns.clear();
        for (int column = 0; column < wide; ++column) {
            const std::uint32_t fg = terminal_colour(upper[column], mode);
            const std::uint32_t bg = terminal_colour(lower[column], mode);
            const std::uint64_t cell = std::uint64_t{fg} << 32 | bg;
            if (shown[column] == cell) {
                continue;
            }
            shown[column] = cell;
            changed.push_back(fg);
            changed.push_back(bg);
            columns.push_back(column);
        }
        const int screen_row = layout.top + row;
        for (std::size_t i = 0; i < columns.size(); ++i) {
            const int screen_column = layout.left + columns[i];
            if (screen_row != cursor_row) {
                writer.cursor(screen_row, screen_column);
            } else if (screen_column != cursor_column) {
                writer.forward(screen_column - cursor_column);
            }
            const CellForm f = cheapest_form(changed[2 * i], changed[2 * i + 1], pen);
            if (f.set_foreground || f.set_background) {
                writer.text("\x1b[");
                if (f.set_foreground) {
                    writer.colour(true, f.foreground, mode);
                }
                if (f.set_background) {
                    if (f.set_foreground) {
                        writer.put(';');
                    }
                    writer.colour(false, f.background, mode);
                }
                writer.put('m');
                pen.foreground = f.foreground;
                pen.background = f.background;
                pen.foreground_known = pen.foreground_known || f.set_foreground;
                pen.background_known = pen.background_known || f.set_background;
            }
            writer.text(kGlyphText[static_cast<int>(f.glyph)]);
            cursor_row = screen_row;
            cursor_column = screen_column + 1;
        }
    }
    foreground_ = pen.foreground;
    background_ = pen.background;
    foreground_known_ = pen.foreground_known;
    background_known_ = pen.background_known;
    out.append(scratch_.data(), writer.end);
}

} // namespace ca32k
