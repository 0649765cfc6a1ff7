#include "platform/terminal/palette_256.h"

#include "platform/terminal/perceptual_colour.h"

#include <array>
#include <limits>
#include <vector>

namespace ca32k {

namespace {

constexpr int kCubeLevels[6] = {0, 95, 135, 175, 215, 255};
constexpr int kCubeStart = 16;
constexpr int kGreyStart = 232;
constexpr int kPaletteEnd = 256;
constexpr int kColours = 1 << 15;

// The cube has no dark saturated colours (its first level is 95), so a dark red lies nearer to
// a dark grey in plain OKLab than to any red, and a dark picture turns grey. Counting
// differences of hue and saturation twice keeps such colours in their hue.
constexpr float kChromaWeight = 2.0F;

Oklab palette_oklab(int index) {
    const std::uint32_t rgb = palette_colour(index);
    return oklab_from_linear(linear_from_srgb(static_cast<int>(rgb >> 16)),
                             linear_from_srgb(static_cast<int>((rgb >> 8) & 0xFF)),
                             linear_from_srgb(static_cast<int>(rgb & 0xFF)));
}

std::vector<std::uint8_t> make_table() {
    std::array<Oklab, kPaletteEnd> palette{};
    for (int i = kCubeStart; i < kPaletteEnd; ++i) {
        palette[static_cast<std::size_t>(i)] = palette_oklab(i);
    }
    std::vector<std::uint8_t> table(kColours);
    for (int v = 0; v < kColours; ++v) {
        const Oklab& c = oklab_of_colour(static_cast<std::uint16_t>(v));
        float best = std::numeric_limits<float>::max();
        int nearest = kCubeStart;
        for (int i = kCubeStart; i < kPaletteEnd; ++i) {
            const Oklab& p = palette[static_cast<std::size_t>(i)];
            const float dl = c.l - p.l;
            const float da = (c.a - p.a) * kChromaWeight;
            const float db = (c.b - p.b) * kChromaWeight;
            const float distance = dl * dl + da * da + db * db;
            if (distance < best) {
                best = distance;
                nearest = i;
            }
        }
        table[static_cast<std::size_t>(v)] = static_cast<std::uint8_t>(nearest);
    }
    return table;
}

} // namespace

std::uint32_t palette_colour(int index) {
    if (index >= kGreyStart) {
        const auto grey = static_cast<std::uint32_t>(8 + 10 * (index - kGreyStart));
        return grey << 16 | grey << 8 | grey;
    }
    const int k = index - kCubeStart;
    return static_cast<std::uint32_t>(kCubeLevels[k / 36] << 16 | kCubeLevels[k / 6 % 6] << 8 |
                                      kCubeLevels[k % 6]);
}

const std::uint8_t* palette_indices() {
    static const std::vector<std::uint8_t> table = make_table();
    return table.data();
}

std::uint8_t palette_index(std::uint32_t rgb) {
    return palette_indices()[colour_value_of(rgb)];
}

} // namespace ca32k
