// A screen written to a file: raw little-endian 16-bit colour values, or an 8-bit RGB PNG (each
// channel widened as platform/kit/rgb888.h has it), row by row from the top.
#pragma once

#include "platform/pc/frame_view.h"

#include <string>
#include <vector>

namespace ca32k {

// How a PNG is compressed: zlib's level (0-9) and strategy, and the row filters libpng may
// choose from (its PNG_FILTER_* bits).
struct PngSettings {
    int level;
    int strategy; // zlib's Z_DEFAULT_STRATEGY 0, Z_FILTERED 1, Z_HUFFMAN_ONLY 2, Z_RLE 3
    int filters;  // PNG_FILTER_NONE 0x08, SUB 0x10, UP 0x20, AVG 0x40, PAETH 0x80
};

// libpng's and zlib's defaults: level 6, every filter, Z_FILTERED.
inline constexpr PngSettings kLibpngDefaultSettings = {6, 1, 0xF8};
// What every PNG of the screen is written with (ca32k-render's --png and --frames, F12),
// chosen by measurement (bench/png_bench.cpp, the README's figures): to a row filter the
// screen's colours are noise, and zlib's level 1 without one makes files as small as the
// defaults over the three modes and a few generations (2% smaller in all, 3% larger after the
// first pattern) in an eighth of the time (19 ms against 209 ms at 800x600).
inline constexpr PngSettings kScreenPngSettings = {1, 0, 0x08};

// The bytes of each file, in memory.
std::vector<unsigned char> raw_screen_bytes(const FrameView& screen);
// Returns false and sets `error` when libpng fails (out of memory).
bool encode_png_screen(const FrameView& screen, std::vector<unsigned char>& bytes,
                       std::string& error, const PngSettings& settings = kScreenPngSettings);

// Returns false and sets `error` to the path and the system's reason when the file cannot be
// written.
bool write_png_screen(const std::string& path, const FrameView& screen, std::string& error);

} // namespace ca32k
