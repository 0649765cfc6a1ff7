#include "platform/web/web_picture.h"

#include "platform/kit/rgb888.h"

#include <cstring>

namespace ca32k {

namespace {

// Eight pixels at once: with the row engine the page is built with WebAssembly SIMD, and this
// file with it (see CMakeLists.txt); without, the compiler does the lanes one by one.
using Lanes = std::uint16_t __attribute__((vector_size(16)));
constexpr int kLanes = 8;

void widen_row(const std::uint16_t* row, int width, std::uint32_t* out) {
    int x = 0;
    for (; x + kLanes <= width; x += kLanes) {
        Lanes v;
        std::memcpy(&v, row + x, sizeof v);
        const Lanes red = widen_channel_lanes(v >> 10);
        const Lanes green = widen_channel_lanes(v >> 5);
        const Lanes blue = widen_channel_lanes(v);
        const Lanes red_green = red | green << 8;
        const Lanes blue_alpha = blue | 0xFF00;
        // Little-endian: each pixel's low half red and green, its high half blue and alpha.
        const Lanes first =
            __builtin_shufflevector(red_green, blue_alpha, 0, 8, 1, 9, 2, 10, 3, 11);
        const Lanes second =
            __builtin_shufflevector(red_green, blue_alpha, 4, 12, 5, 13, 6, 14, 7, 15);
        std::memcpy(out + x, &first, sizeof first);
        std::memcpy(out + x + kLanes / 2, &second, sizeof second);
    }
    for (; x < width; ++x) {
        const Rgb888 c = widen_colour(row[x]);
        out[x] =
            c.red | (std::uint32_t{c.green} << 8) | (std::uint32_t{c.blue} << 16) | 0xFF000000U;
    }
}

} // namespace

void widen_to_rgba(const FrameView& screen, std::uint32_t* rgba) {
    for (int y = 0; y < screen.height; ++y) {
        widen_row(screen.row(y), screen.width, rgba);
        rgba += screen.width;
    }
}

void widen_to_rgba(const FrameView& screen, const ChannelLevels& levels, std::uint32_t* rgba) {
    if (levels == exact_levels()) {
        widen_to_rgba(screen, rgba);
        return;
    }
    const PixelLevels shown(levels, 0, 8, 16, 0xFF000000U); // little-endian RGBA
    for (int y = 0; y < screen.height; ++y) {
        const std::uint16_t* row = screen.row(y);
        for (int x = 0; x < screen.width; ++x) {
            *rgba++ = shown(row[x]);
        }
    }
}

} // namespace ca32k
