// The terminal's size as the kernel has it, and the bounds of what a real screen can be, which
// every size a terminal tells (its cells, its pixels, the images it is sent) is held to.
#pragma once

#include <cstdint>
#include <optional>

namespace ca32k {

// A screen is at most this many pixels each way (the largest made are 15360x8640): a terminal's
// text area that is larger cannot be true.
inline constexpr int kMostScreenPixels = 16384;
// At most as many cells as such a screen has at 8x16 pixels a cell; a terminal with more is
// drawn on in that many.
inline constexpr int kMostColumns = kMostScreenPixels / 8;
inline constexpr int kMostRows = kMostScreenPixels / 16;
// An image sent to the terminal has at most 16 Mpixel (a 320x200 screen at 16 times its size).
inline constexpr std::int64_t kMostImagePixels = std::int64_t{1} << 24;

struct TerminalSize {
    int columns = 80;
    int rows = 24;
    int pixels_wide = 0; // the text area in pixels, as the kernel has it; 0: not told
    int pixels_high = 0;
};

// The kernel's window size of the terminal on `fd`, its columns and rows held to kMostColumns
// and kMostRows (and its pixels to those of the cells kept); nullopt when it tells no size in
// cells.
std::optional<TerminalSize> read_terminal_size(int fd);

} // namespace ca32k
