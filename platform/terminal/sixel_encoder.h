// Sixel graphics for the picture: one image of a band of rows, shown at the cursor, each pixel
// painted (no transparent ones), in bands of six pixel rows with a run-length code, each band in
// passes across it that change colour from column to column rather than skip to the next
// pixel of one colour.
#pragma once

#include "platform/kit/brightness.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace ca32k {

// Appends the image of width x height pixels (0xRRGGBB, rows `stride` pixels apart) with at most
// `registers` colour registers. The colours are exact (to the percent that sixel colours are
// given in) when the image has no more than that; else they are rounded to fewer bits a channel
// until they fit.
void encode_sixel_image(const std::uint32_t* pixels, int width, int height, std::ptrdiff_t stride,
                        int registers, std::string& out);
// The same with each register's colour shown at `levels` (the brightness); the registers are
// chosen from the image's own colours, as above, and colours that sixel shows alike at `levels`
// (the same percentages) share one.
void encode_sixel_image(const std::uint32_t* pixels, int width, int height, std::ptrdiff_t stride,
                        int registers, const ChannelLevels& levels, std::string& out);

// A channel of 0-255 as the percentage sixel colours are given in.
constexpr int sixel_percent(int value) {
    return (value * 100 + 127) / 255;
}

} // namespace ca32k
