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
// Built at compile time, so writing a colour channel takes a lookup and no division.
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

// The glyph that shows a cell's colours the other way up, in the same colours.
Glyph upside_down(Glyph glyph) {
    return glyph == Glyph::upper_half   ? Glyph::lower_half
           : glyph == Glyph::lower_half ? Glyph::upper_half
                                        : glyph;
}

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
    void number(unsigned v) {
        if (v < 256) {
            byte_number(v);
        } else {
            end = std::to_chars(end, end + 10, v).ptr;
        }
    }
    void cursor(int row, int column) {
        text("\x1b[");
        number(static_cast<unsigned>(row + 1));
        put(';');
        number(static_cast<unsigned>(column + 1));
        put('H');
    }
    // A control sequence of one number, left out where it is 1 (the sequence's default).
    void csi(unsigned n, char final_byte) {
        text("\x1b[");
        if (n != 1) {
            number(n);
        }
        put(final_byte);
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

unsigned digits(unsigned n) {
    return n < 256 ? kDecimals[n].length : n < 1000 ? 3 : 10;
}

// The shortest way to move the cursor from where it is to a cell (both 0-based on the screen):
// forward or back along the row, up or down the column, to a column or row, or to the cell. The
// position is known unless the last character went into the last column (where terminals hold
// the cursor until the next character) or nothing has been drawn.
struct Cursor {
    int row = -1;
    int column = -1;
    bool known = false;
};

enum class Move : std::uint8_t { none, forward, back, down, up, to_column, to_row, to_cell };

struct MovePlan {
    Move move;
    unsigned length; // its bytes
};

MovePlan plan_move(const Cursor& from, int row, int column) {
    // "\x1b[" and a final byte, the number left out where it is 1.
    const auto one = [](unsigned n) { return 3 + (n == 1 ? 0 : digits(n)); };
    MovePlan best{Move::to_cell, 4 + digits(static_cast<unsigned>(row + 1)) +
                                     digits(static_cast<unsigned>(column + 1))};
    if (!from.known) {
        return best;
    }
    const auto consider = [&](Move move, unsigned length) {
        if (length < best.length) {
            best = {move, length};
        }
    };
    if (from.row == row) {
        if (from.column == column) {
            return {Move::none, 0};
        }
        if (column > from.column) {
            consider(Move::forward, one(static_cast<unsigned>(column - from.column)));
        } else {
            consider(Move::back, one(static_cast<unsigned>(from.column - column)));
        }
        consider(Move::to_column, one(static_cast<unsigned>(column + 1)));
    } else if (from.column == column) {
        if (row > from.row) {
            consider(Move::down, one(static_cast<unsigned>(row - from.row)));
        } else {
            consider(Move::up, one(static_cast<unsigned>(from.row - row)));
        }
        consider(Move::to_row, one(static_cast<unsigned>(row + 1)));
    }
    return best;
}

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
[[gnu::always_inline]] inline CellForm cheapest_form(std::uint32_t upper, std::uint32_t lower,
                                                     const TerminalPen& pen) {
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

} // namespace

void FrameEncoder::forget() {
    columns_ = -1;
    rows_ = -1;
    notice_shown_ = false;
    pen_.foreground_known = false;
    pen_.background_known = false;
}

void FrameEncoder::start_layout(const FrameLayout& layout, std::string& out) {
    columns_ = layout.columns;
    rows_ = layout.rows;
    notice_shown_ = false;
    pen_.foreground_known = false;
    pen_.background_known = false;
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
        // The notice is plain ASCII, so cutting it by bytes cuts it by columns and it cannot wrap.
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
    const int high = layout.pixels_high / 2; // cell rows
    // Room for the worst case, made once: a string would fill it with zeros at every frame.
    if (scratch_.size() < shown_.size() * kLongestCell) {
        scratch_.resize(shown_.size() * kLongestCell);
    }
    // The cells that change, as (upper, lower) pairs in terminal colours.
    pending_.assign(shown_.size(), 0);
    const std::uint8_t* palette = mode == ColourMode::truecolor ? nullptr : palette_indices();
    for (int row = 0; row < high; ++row) {
        const std::uint32_t* upper = pixels.data() + static_cast<std::size_t>(2 * row) * wide;
        const std::uint32_t* lower = upper + wide;
        const std::size_t first = static_cast<std::size_t>(row) * wide;
        for (int column = 0; column < wide; ++column) {
            std::uint32_t fg = upper[column];
            std::uint32_t bg = lower[column];
            if (palette != nullptr) {
                fg = palette[colour_value_of(fg)];
                bg = palette[colour_value_of(bg)];
            }
            const std::uint64_t cell = std::uint64_t{fg} << 32 | bg;
            std::uint64_t& shown = shown_[first + column];
            pending_[first + column] = shown != cell ? 1 : 0;
            shown = cell;
        }
    }
    CellWriter writer{scratch_.data()};
    TerminalPen pen = pen_;
    Cursor cursor;
    const int last_column = layout.columns - 1;
    const auto move_to = [&](int row, int column, const MovePlan& plan) {
        const int r = layout.top + row;
        const int c = layout.left + column;
        switch (plan.move) {
        case Move::none:
            break;
        case Move::forward:
            writer.csi(static_cast<unsigned>(c - cursor.column), 'C');
            break;
        case Move::back:
            writer.csi(static_cast<unsigned>(cursor.column - c), 'D');
            break;
        case Move::down:
            writer.csi(static_cast<unsigned>(r - cursor.row), 'B');
            break;
        case Move::up:
            writer.csi(static_cast<unsigned>(cursor.row - r), 'A');
            break;
        case Move::to_column:
            writer.csi(static_cast<unsigned>(c + 1), 'G');
            break;
        case Move::to_row:
            writer.csi(static_cast<unsigned>(r + 1), 'd');
            break;
        case Move::to_cell:
            writer.cursor(r, c);
            break;
        }
    };
    const auto put_glyph = [&](Glyph glyph, int column) {
        writer.text(kGlyphText[static_cast<int>(glyph)]);
        const int c = layout.left + column;
        cursor.column = c + 1;
        cursor.known = c < last_column;
    };
    // The bytes of colour a cell would take if drawn in its turn, after the cell to its left
    // (as if that one had left its colours): in the automaton's pictures mostly both colours,
    // in a patch of one colour none.
    const auto colours_in_turn = [&](std::size_t at, int column) {
        TerminalPen left;
        if (column > 0) {
            left = {static_cast<std::uint32_t>(shown_[at - 1] >> 32),
                    static_cast<std::uint32_t>(shown_[at - 1]), true, true};
        }
        const CellForm f = cheapest_form(static_cast<std::uint32_t>(shown_[at] >> 32),
                                         static_cast<std::uint32_t>(shown_[at]), left);
        const auto colour = [&](std::uint32_t v) {
            return mode == ColourMode::truecolor
                       ? 5 + digits(v >> 16 & 0xFF) + digits(v >> 8 & 0xFF) + digits(v & 0xFF) + 2
                       : 5 + digits(v);
        };
        if (!f.set_foreground && !f.set_background) {
            return 0U;
        }
        return 3 + (f.set_foreground ? colour(f.foreground) : 0) +
               (f.set_foreground && f.set_background ? 1 : 0) +
               (f.set_background ? colour(f.background) : 0);
    };
    for (int row = 0; row < high; ++row) {
        for (int column = 0; column < wide; ++column) {
            const std::size_t at = static_cast<std::size_t>(row) * wide + column;
            if (pending_[at] == 0) {
                continue;
            }
            pending_[at] = 0;
            move_to(row, column, plan_move(cursor, layout.top + row, layout.left + column));
            cursor.row = layout.top + row;
            const auto fg = static_cast<std::uint32_t>(shown_[at] >> 32);
            const auto bg = static_cast<std::uint32_t>(shown_[at]);
            const CellForm f = cheapest_form(fg, bg, pen);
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
            put_glyph(f.glyph, column);
            // The picture's mirror images of this cell (the automaton's screen is mirrored both
            // ways) often need no new colours: drawn now, they cost a cursor move each, where
            // later they would cost their colours.
            const int mirror_column = wide - 1 - column;
            const int mirror_row = high - 1 - row;
            const std::uint64_t flipped = shown_[at] << 32 | shown_[at] >> 32;
            const std::array<std::pair<int, int>, 3> mirrors = {
                std::pair{row, mirror_column}, {mirror_row, mirror_column}, {mirror_row, column}};
            for (const auto& [r, c] : mirrors) {
                const std::size_t m = static_cast<std::size_t>(r) * wide + c;
                // Only the cell's mirror image, upside down in the other half.
                if (pending_[m] == 0 || shown_[m] != (r == row ? shown_[at] : flipped)) {
                    continue;
                }
                // There and, roughly, back again.
                const MovePlan there = plan_move(cursor, layout.top + r, layout.left + c);
                if (2 * there.length >= colours_in_turn(m, c)) {
                    continue;
                }
                pending_[m] = 0;
                move_to(r, c, there);
                cursor.row = layout.top + r;
                put_glyph(r == row ? f.glyph : upside_down(f.glyph), c); // in the pen's colours
            }
        }
    }
    pen_ = pen;
    out.append(scratch_.data(), writer.end);
}

} // namespace ca32k
