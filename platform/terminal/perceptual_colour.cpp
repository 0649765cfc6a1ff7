#include "platform/terminal/perceptual_colour.h"

#include "platform/kit/rgb888.h"

#include <array>
#include <bit>
#include <cmath>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// The sRGB curve is a straight line near black and a power above it. Values up to 10 take the line
// (10 / 255 is 0.039), 11 and up the power.
double linear_from_srgb(int value) {
    const double v = value / 255.0;
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

// The mask keeps the index inside the table and lets callers pass a shifted colour value with
// higher bits still set.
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

#if defined(__SSE2__)

namespace {

// The cube roots of the four lanes, each 0 to 1, as cube_root below takes them one at a time
// (the same operations in the same order, so the same bits): a first guess from the float's
// exponent (its bits divided by 3, as a multiplication by the inverse of 3), then two Newton
// steps; 0 for a lane of 0 or less. Such a lane works on 1 meanwhile: the steps from 0 would
// go through subnormal numbers, which take the processor many times as long.
__m128 cube_roots(__m128 lanes) {
    constexpr std::uint32_t kThirdOfTheExponentBias = 709921077;
    const __m128 positive = _mm_cmpgt_ps(lanes, _mm_setzero_ps());
    const __m128 x =
        _mm_or_ps(_mm_and_ps(positive, lanes), _mm_andnot_ps(positive, _mm_set1_ps(1)));
    const __m128i bits = _mm_castps_si128(x);
    const __m128i inverse_of_3 = _mm_set1_epi32(static_cast<int>(0xAAAAAAABu));
    const __m128i even = _mm_srli_epi64(_mm_mul_epu32(bits, inverse_of_3), 33);
    const __m128i odd = _mm_srli_epi64(_mm_mul_epu32(_mm_srli_epi64(bits, 32), inverse_of_3), 33);
    const __m128i third = _mm_or_si128(even, _mm_slli_epi64(odd, 32));
    __m128 y = _mm_castsi128_ps(
        _mm_add_epi32(third, _mm_set1_epi32(static_cast<int>(kThirdOfTheExponentBias))));
    const __m128 three = _mm_set1_ps(3);
    for (int step = 0; step < 2; ++step) {
        const __m128 cube = _mm_mul_ps(_mm_mul_ps(y, y), y);
        const __m128 slope = _mm_mul_ps(_mm_mul_ps(three, y), y);
        y = _mm_sub_ps(y, _mm_div_ps(_mm_sub_ps(cube, x), slope));
    }
    return _mm_and_ps(y, positive);
}

// Lane by lane (c0 * x + c1 * y) + c2 * z, as the scalar sums are written.
__m128 combine(__m128 c0, float x, __m128 c1, float y, __m128 c2, float z) {
    return _mm_add_ps(_mm_add_ps(_mm_mul_ps(c0, _mm_set1_ps(x)), _mm_mul_ps(c1, _mm_set1_ps(y))),
                      _mm_mul_ps(c2, _mm_set1_ps(z)));
}

} // namespace

// The three cone responses in the lanes of one vector. A subtraction is the addition of the
// negated product, which rounds alike.
Oklab oklab_from_linear_fast(float r, float g, float b) {
    alignas(16) float cones[4];
    _mm_store_ps(
        cones, cube_roots(combine(_mm_setr_ps(0.4122214708F, 0.2119034982F, 0.0883024619F, 0), r,
                                  _mm_setr_ps(0.5363325363F, 0.6806995451F, 0.2817188376F, 0), g,
                                  _mm_setr_ps(0.0514459929F, 0.1073969566F, 0.6299787005F, 0), b)));
    alignas(16) float lab[4];
    _mm_store_ps(lab,
                 combine(_mm_setr_ps(0.2104542553F, 1.9779984951F, 0.0259040371F, 0), cones[0],
                         _mm_setr_ps(0.7936177850F, -2.4285922050F, 0.7827717662F, 0), cones[1],
                         _mm_setr_ps(-0.0040720468F, 0.4505937099F, -0.8086757660F, 0), cones[2]));
    return {lab[0], lab[1], lab[2]};
}

#else

namespace {

// The cube root of 0 to 1: a first guess from the float's exponent, then two Newton steps.
float cube_root(float x) {
    if (x <= 0) {
        return 0;
    }
    constexpr std::uint32_t kThirdOfTheExponentBias = 709921077;
    // Dividing the bits by three divides the exponent by three, and the constant puts back the
    // lost part of the bias. For x = 1 the guess is about 0.981; the steps bring it to about
    // 1.0004, then to 1 within about a ten-millionth.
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

#endif

const Oklab* oklab_table() {
    static const std::vector<Oklab> table = [] {
        std::vector<Oklab> colours(kColours);
        const auto channel = [](int c) { return linear_channel(c) / double{kLinearOne}; };
        for (int v = 0; v < kColours; ++v) {
            // v >> 10 is red, v >> 5 still holds red above green, and v holds all three:
            // linear_channel's mask separates them.
            colours[static_cast<std::size_t>(v)] =
                oklab_from_linear(channel(v >> 10), channel(v >> 5), channel(v));
        }
        return colours;
    }();
    return table.data();
}

} // namespace ca32k
