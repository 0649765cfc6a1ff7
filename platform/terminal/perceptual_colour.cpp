#include "platform/terminal/perceptual_colour.h"

#include "platform/kit/rgb888.h"

#include <array>
#include <bit>
#include <cmath>
#include <vector>

namespace ca32k {

namespace {

constexpr int kChannels = 32;
constexpr int kColours = 1 << 15;

const std::array<std::uint32_t, kChannels>& linear_table() {
    static const std::array<std::uint32_t, kChannels> table = [] {
        std::array<std::uint32_t, kChannels> values{};
        for (int c = 0; c < kChannels; ++c) {
            values[static_cast<std::size_t>(c)] = static_cast<std::uint32_t>(
                std::lround(linear_from_srgb(widen_channel(c)) * kLinearOne));
        }
        return values;
    }();
    return table;
}

} // namespace

double linear_from_srgb(int value) {
    const double v = value / 255.0;
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

std::uint32_t linear_channel(int channel) {
    return linear_table()[static_cast<std::size_t>(channel & 31)];
}

// Björn Ottosson's matrices from linear sRGB through cone responses.
Oklab oklab_from_linear(double r, double g, double b) {
    const double l = std::cbrt(0.4122214708 * r + 0.5363325363 * g + 0.0514459929 * b);
    const double m = std::cbrt(0.2119034982 * r + 0.6806995451 * g + 0.1073969566 * b);
    const double s = std::cbrt(0.0883024619 * r + 0.2817188376 * g + 0.6299787005 * b);
    return {static_cast<float>(0.2104542553 * l + 0.7936177850 * m - 0.0040720468 * s),
            static_cast<float>(1.9779984951 * l - 2.4285922050 * m + 0.4505937099 * s),
            static_cast<float>(0.0259040371 * l + 0.7827717662 * m - 0.8086757660 * s)};
}

namespace {

// The cube root of 0 to 1: a first guess from the float's exponent, then two Newton steps.
float cube_root(float x) {
    if (x <= 0) {
        return 0;
    }
    constexpr std::uint32_t kThirdOfTheExponentBias = 709921077;
    float y = std::bit_cast<float>(std::bit_cast<std::uint32_t>(x) / 3 + kThirdOfTheExponentBias);
    y = y - (y * y * y - x) / (3 * y * y);
    y = y - (y * y * y - x) / (3 * y * y);
    return y;
}

} // namespace

Oklab oklab_from_linear_fast(float r, float g, float b) {
    const float l = cube_root(0.4122214708F * r + 0.5363325363F * g + 0.0514459929F * b);
    const float m = cube_root(0.2119034982F * r + 0.6806995451F * g + 0.1073969566F * b);
    const float s = cube_root(0.0883024619F * r + 0.2817188376F * g + 0.6299787005F * b);
    return {0.2104542553F * l + 0.7936177850F * m - 0.0040720468F * s,
            1.9779984951F * l - 2.4285922050F * m + 0.4505937099F * s,
            0.0259040371F * l + 0.7827717662F * m - 0.8086757660F * s};
}

const Oklab* oklab_table() {
    static const std::vector<Oklab> table = [] {
        std::vector<Oklab> colours(kColours);
        const auto channel = [](int c) { return linear_channel(c) / double{kLinearOne}; };
        for (int v = 0; v < kColours; ++v) {
            colours[static_cast<std::size_t>(v)] =
                oklab_from_linear(channel(v >> 10), channel(v >> 5), channel(v));
        }
        return colours;
    }();
    return table.data();
}

} // namespace ca32k
