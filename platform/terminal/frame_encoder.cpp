/*
 * Turns a picture into terminal output by comparing it with a record of what each cell already
 * shows. encode starts a new layout when the size differs or the notice was up, which marks all
 * cells unknown, then writes the cells that differ and updates the record as it goes. The colours
 * last set are remembered from one frame to the next, the cursor's position only within a frame.
 * The output therefore has to reach the terminal whole and in order, or forget has to be called.
 */
#include "platform/terminal/frame_encoder.h"

#include "platform/terminal/palette_256.h"

#include <array>
#include <charconv>
#include <cstring>
#include <string_view>

namespace ca32k {

namespace {

constexpr std::string_view kUpperHalfBlock = "\u2580";
constexpr std::string_view kTooSmallNotice = "Terminal too small for ca32k";

// The most one cell can take: a cursor move, both colours in 24 bits, the half block.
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
        // Copies all three digits whatever the number's length, which keeps the copy a fixed size;
        // the end moves by the length only, so what is written next covers the spare bytes. For 7,
        // three bytes are written and one is kept.
        std::memcpy(end, d.digits, 3);
        end += d.length;
    }
    void number(unsigned v) { end = std::to_chars(end, end + 10, v).ptr; }
    // Takes positions counted from 0, while the terminal counts from 1: row 0, column 4 becomes
    // "1;5" in the sequence.
    void cursor(int row, int column) {
        text("\x1b[");
        number(static_cast<unsigned>(row + 1));
        put(';');
        number(static_cast<unsigned>(column + 1));
        put('H');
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

// In palette mode cells are compared by palette number, so two colours that map to the same number
// count as unchanged.
std::uint32_t terminal_colour(std::uint32_t rgb, ColourMode mode) {
    return mode == ColourMode::truecolor ? rgb : palette_index(rgb);
}

} // namespace

void FrameEncoder::forget() {
    // No real size is -1, so the next frame or notice finds a different layout and starts over.
    columns_ = -1;
    rows_ = -1;
    notice_shown_ = false;
    colours_known_ = false;
}

void FrameEncoder::start_layout(const FrameLayout& layout, std::string& out) {
    columns_ = layout.columns;
    rows_ = layout.rows;
    notice_shown_ = false;
    colours_known_ = false;
    pixels_wide_ = layout.pixels_wide;
    // One entry per character cell, which covers two pixel rows. kUnknown has all bits set and
    // cannot equal a pair of 24-bit colours, so every cell is drawn.
    shown_.assign(static_cast<std::size_t>(layout.pixels_wide) * (layout.pixels_high / 2),
                  kUnknown);
    // Colours are reset before the clear because many terminals erase with the current background.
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
    const std::size_t start = out.size();
    // Makes room for every cell at its longest, since the writer checks no bounds; anything added
    // to a cell's output must be counted in kLongestCell. The end of the function cuts the string
    // back to what was written, which is nothing for an unchanged frame.
    out.resize(start + shown_.size() * kLongestCell);
    CellWriter writer{out.data() + start};
    int cursor_row = -1;
    int cursor_column = -1;
    for (int row = 0; row < layout.pixels_high / 2; ++row) {
        const std::uint32_t* upper = pixels.data() + static_cast<std::size_t>(2 * row) * wide;
        const std::uint32_t* lower = upper + wide;
        std::uint64_t* shown = shown_.data() + static_cast<std::size_t>(row) * wide;
        for (int column = 0; column < wide; ++column) {
            const std::uint32_t fg = terminal_colour(upper[column], mode);
            const std::uint32_t bg = terminal_colour(lower[column], mode);
            // Upper pixel in the high half, lower in the low half: 0xFF0000 over 0x0000FF gives
            // 0x00FF0000000000FF.
            const std::uint64_t cell = std::uint64_t{fg} << 32 | bg;
            if (shown[column] == cell) {
                continue;
            }
            shown[column] = cell;
            const int screen_row = layout.top + row;
            const int screen_column = layout.left + column;
            // Writing a block moves the cursor one column right, so a run of changed cells needs
            // one move, at its start. The -1 start values force a move for the first changed cell
            // of each frame.
            if (screen_row != cursor_row || screen_column != cursor_column) {
                writer.cursor(screen_row, screen_column);
            }
            // Until both colours are known each is sent, whatever the stored values happen to be.
            const bool new_fg = !colours_known_ || fg != foreground_;
            const bool new_bg = !colours_known_ || bg != background_;
            if (new_fg || new_bg) {
                writer.text("\x1b[");
                if (new_fg) {
                    writer.colour(true, fg, mode);
                }
                if (new_bg) {
                    if (new_fg) {
                        writer.put(';');
                    }
                    writer.colour(false, bg, mode);
                }
                writer.put('m');
                foreground_ = fg;
                background_ = bg;
                colours_known_ = true;
            }
            writer.text(kUpperHalfBlock);
            cursor_row = screen_row;
            cursor_column = screen_column + 1;
        }
    }
    out.resize(static_cast<std::size_t>(writer.end - out.data()));
}

} // namespace ca32k
