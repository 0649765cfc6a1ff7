#include "platform/terminal/frame_encoder.h"

#include <array>
#include <charconv>
#include <string_view>

namespace ca32k {

namespace {

constexpr std::string_view kUpperHalfBlock = "\u2580";
constexpr std::string_view kTooSmallNotice = "Terminal too small for ca32k";

void append_number(unsigned value, std::string& out) {
    char digits[12];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, result.ptr);
}

void append_cursor(int row, int column, std::string& out) {
    out += "\x1b[";
    append_number(static_cast<unsigned>(row + 1), out);
    out += ';';
    append_number(static_cast<unsigned>(column + 1), out);
    out += 'H';
}

std::uint32_t terminal_color(std::uint32_t rgb, ColorMode mode) {
    return mode == ColorMode::truecolor ? rgb : palette_index(rgb);
}

} // namespace

void FrameEncoder::forget() {
    columns_ = -1;
    rows_ = -1;
    notice_shown_ = false;
    colors_known_ = false;
}

void FrameEncoder::start_layout(const FrameLayout& layout, std::string& out) {
    columns_ = layout.columns;
    rows_ = layout.rows;
    notice_shown_ = false;
    colors_known_ = false;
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

void FrameEncoder::append_color(bool foreground, std::uint32_t value, ColorMode mode,
                                std::string& out) {
    if (mode == ColorMode::truecolor) {
        out += foreground ? "38;2;" : "48;2;";
        append_number((value >> 16) & 0xFF, out);
        out += ';';
        append_number((value >> 8) & 0xFF, out);
        out += ';';
        append_number(value & 0xFF, out);
    } else {
        out += foreground ? "38;5;" : "48;5;";
        append_number(value, out);
    }
}

void FrameEncoder::encode(const FrameLayout& layout, const std::vector<std::uint32_t>& pixels,
                          ColorMode mode, std::string& out) {
    if (notice_shown_ || layout.columns != columns_ || layout.rows != rows_ ||
        layout.pixels_wide != pixels_wide_ ||
        shown_.size() != static_cast<std::size_t>(layout.pixels_wide) * (layout.pixels_high / 2)) {
        start_layout(layout, out);
    }
    const int wide = layout.pixels_wide;
    int cursor_row = -1;
    int cursor_column = -1;
    for (int row = 0; row < layout.pixels_high / 2; ++row) {
        const std::uint32_t* upper = pixels.data() + static_cast<std::size_t>(2 * row) * wide;
        const std::uint32_t* lower = upper + wide;
        std::uint64_t* shown = shown_.data() + static_cast<std::size_t>(row) * wide;
        for (int column = 0; column < wide; ++column) {
            const std::uint32_t fg = terminal_color(upper[column], mode);
            const std::uint32_t bg = terminal_color(lower[column], mode);
            const std::uint64_t cell = std::uint64_t{fg} << 32 | bg;
            if (shown[column] == cell) {
                continue;
            }
            shown[column] = cell;
            const int screen_row = layout.top + row;
            const int screen_column = layout.left + column;
            if (screen_row != cursor_row || screen_column != cursor_column) {
                append_cursor(screen_row, screen_column, out);
            }
            const bool new_fg = !colors_known_ || fg != foreground_;
            const bool new_bg = !colors_known_ || bg != background_;
            if (new_fg || new_bg) {
                out += "\x1b[";
                if (new_fg) {
                    append_color(true, fg, mode, out);
                }
                if (new_bg) {
                    if (new_fg) {
                        out += ';';
                    }
                    append_color(false, bg, mode, out);
                }
                out += 'm';
                foreground_ = fg;
                background_ = bg;
                colors_known_ = true;
            }
            out += kUpperHalfBlock;
            cursor_row = screen_row;
            cursor_column = screen_column + 1;
        }
    }
}

} // namespace ca32k
