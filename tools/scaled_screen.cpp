/*
 * Enlarges a screen by repeating each pixel across and each finished row down. One path yields
 * 15-bit values, which the PNG path encodes when the scale is above 1; the other widens each pixel
 * to three bytes for video frames. Both size their buffer up front and fill it through a single
 * output iterator, so rows must be written in order.
 */
#include "tools/scaled_screen.h"

#include "platform/kit/rgb888.h"
#include "platform/kit/screen_files.h"

#include <algorithm>

namespace ca32k {

ScreenCopy enlarge_screen(const FrameView& screen, int scale) {
    ScreenCopy large;
    large.width = screen.width * scale;
    large.height = screen.height * scale;
    large.pixels.resize(static_cast<std::size_t>(large.width) * large.height);
    auto out = large.pixels.begin();
    for (int y = 0; y < screen.height; ++y) {
        const std::uint16_t* row = screen.row(y);
        const auto first_copy = out;
        for (int x = 0; x < screen.width; ++x) {
            out = std::fill_n(out, scale, row[x]);
        }
        // The finished row is copied scale - 1 times: at scale 3, a row of 320 values becomes 960,
        // built once and copied twice. The buffer already has its full size, so first_copy stays
        // valid.
        for (int copy = 1; copy < scale; ++copy) {
            out = std::copy(first_copy, first_copy + large.width, out);
        }
    }
    return large;
}

bool encode_png_at_scale(const FrameView& screen, int scale, std::vector<unsigned char>& bytes,
                         std::string& error) {
    if (scale > 1) {
        return encode_png_screen(enlarge_screen(screen, scale).view(), bytes, error);
    }
    return encode_png_screen(screen, bytes, error); // no copy to enlarge
}

void screen_to_rgb(const FrameView& screen, int scale, std::vector<unsigned char>& rgb) {
    const std::size_t row_bytes = static_cast<std::size_t>(screen.width) * scale * 3;
    // A 320x200 screen at scale 2 has 1920 bytes a row and 768000 in all.
    rgb.resize(row_bytes * screen.height * scale);
    auto out = rgb.begin();
    for (int y = 0; y < screen.height; ++y) {
        const std::uint16_t* row = screen.row(y);
        const auto first_copy = out;
        for (int x = 0; x < screen.width; ++x) {
            const Rgb888 c = widen_colour(row[x]);
            const unsigned char pixel[3] = {c.red, c.green, c.blue};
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
