#include "tools/scaled_screen.h"

#include "platform/screen_files.h"

#include <algorithm>

namespace ca32k {

ScreenPixels enlarge_screen(const ScreenPixels& screen, int scale) {
    ScreenPixels large;
    large.width = screen.width * scale;
    large.height = screen.height * scale;
    large.pixels.resize(static_cast<std::size_t>(large.width) * large.height);
    auto out = large.pixels.begin();
    for (int y = 0; y < screen.height; ++y) {
        const auto row = screen.pixels.begin() + static_cast<std::ptrdiff_t>(y) * screen.width;
        const auto first_copy = out;
        for (int x = 0; x < screen.width; ++x) {
            out = std::fill_n(out, scale, row[x]);
        }
        for (int copy = 1; copy < scale; ++copy) {
            out = std::copy(first_copy, first_copy + large.width, out);
        }
    }
    return large;
}

void screen_to_rgb(const ScreenPixels& screen, int scale, std::vector<unsigned char>& rgb) {
    const std::size_t row_bytes = static_cast<std::size_t>(screen.width) * scale * 3;
    rgb.resize(row_bytes * screen.height * scale);
    auto out = rgb.begin();
    for (int y = 0; y < screen.height; ++y) {
        const auto row = screen.pixels.begin() + static_cast<std::ptrdiff_t>(y) * screen.width;
        const auto first_copy = out;
        for (int x = 0; x < screen.width; ++x) {
            const std::uint16_t value = row[x];
            const unsigned char pixel[3] = {widen_channel(value >> 10), widen_channel(value >> 5),
                                            widen_channel(value)};
            for (int copy = 0; copy < scale; ++copy) {
                out = std::copy(pixel, pixel + 3, out);
            }
        }
        for (int copy = 1; copy < scale; ++copy) {
            out = std::copy(first_copy, first_copy + static_cast<std::ptrdiff_t>(row_bytes), out);
        }
    }
}

} // namespace ca32k
