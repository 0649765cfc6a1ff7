#include "platform/terminal/box_pick.h"

#include "platform/terminal/perceptual_colour.h"

#include <algorithm>
#include <array>
#include <bit>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#include <xmmintrin.h>
#endif

namespace ca32k {

namespace {

constexpr std::uint16_t kColourBits = 0x7FFF;

} // namespace

// A colour value's channels in linear light, red and green side by side in one word, 32 bits
// each (enough for the sum of a column of 65536 pixels), and its OKLab colour.
struct BoxPickTables {
    std::array<std::uint64_t, 1024> red_green{}; // by bits 14-5 of the colour value
    std::array<std::uint32_t, 32> blue{};        // by bits 4-0
    std::vector<OklabLanes> oklab;               // by colour value
};

namespace {

const BoxPickTables& tables() {
    static const BoxPickTables made = [] {
        BoxPickTables t;
        for (int c = 0; c < 1024; ++c) {
            t.red_green[static_cast<std::size_t>(c)] =
                std::uint64_t{linear_channel(c >> 5)} << 32 | linear_channel(c);
        }
        for (int c = 0; c < 32; ++c) {
            t.blue[static_cast<std::size_t>(c)] = linear_channel(c);
        }
        const Oklab* oklab = oklab_table();
        t.oklab.resize(std::size_t{kColourBits} + 1);
        for (std::size_t v = 0; v < t.oklab.size(); ++v) {
            t.oklab[v] = {oklab[v].l, oklab[v].a, oklab[v].b, 0};
        }
        return t;
    }();
    return made;
}

// The order of the candidates: the nearer first, the larger value first among equally near
// ones. A float of 0 or more orders as its bits do.
std::uint64_t order_key(float distance, std::int32_t value) {
    return std::uint64_t{std::bit_cast<std::uint32_t>(distance)} << 16 |
           static_cast<std::uint32_t>(kColourBits - value);
}

} // namespace

BoxPicker::BoxPicker() : tables_(tables()) {}

void BoxPicker::sum_columns(const FrameView& picture, int left, std::size_t wide, SourceSpan ys) {
    red_green_.assign(wide, 0);
    blue_.assign(wide, 0);
    for (int y = ys.first; y < ys.last; ++y) {
        const std::uint16_t* row = picture.row(y) + left;
        for (std::size_t x = 0; x < wide; ++x) {
            const unsigned v = row[x] & kColourBits;
            red_green_[x] += tables_.red_green[v >> 5];
            blue_[x] += tables_.blue[v & 31];
        }
    }
}

void BoxPicker::find_means(const std::vector<SourceSpan>& x_spans, int left, int pixels_high) {
    means_.resize((red_green_.size() + 3) / 4 * 4);
    for (const std::size_t column : side_by_side_) {
        const SourceSpan xs = x_spans[column];
        std::uint64_t red = 0;
        std::uint64_t green = 0;
        std::uint64_t blue = 0;
        for (int x = xs.first - left; x < xs.last - left; ++x) {
            red += red_green_[static_cast<std::size_t>(x)] >> 32;
            green += red_green_[static_cast<std::size_t>(x)] & 0xFFFFFFFFu;
            blue += blue_[static_cast<std::size_t>(x)];
        }
        OklabLanes mean{0, 0, 0, 0}; // all dark, as often: black's own colour
        if ((red | green | blue) != 0) {
            // The whole of each channel: what the sums would be were the box all white.
            const double whole = static_cast<double>(kLinearOne) *
                                 static_cast<double>(pixels_high) * (xs.last - xs.first);
            const Oklab m =
                oklab_from_linear_fast(static_cast<float>(static_cast<double>(red) / whole),
                                       static_cast<float>(static_cast<double>(green) / whole),
                                       static_cast<float>(static_cast<double>(blue) / whole));
            mean = {m.l, m.a, m.b, 0};
        }
        std::fill(means_.begin() + (xs.first - left), means_.begin() + (xs.last - left), mean);
    }
}

#if defined(__SSE2__)

// Four columns at a time: the distances of four pixels from their boxes' means, and for each of
// the four, the nearer of it and the one kept; no branch on the data.
void BoxPicker::find_nearest(const FrameView& picture, int left, SourceSpan ys) {
    const std::size_t wide = red_green_.size();
    const std::size_t lanes = means_.size();
    nearest_distance_.assign(lanes, std::numeric_limits<float>::infinity());
    nearest_value_.assign(lanes, -1);
    const OklabLanes* oklab = tables_.oklab.data();
    const __m128i colour_bits = _mm_set1_epi16(static_cast<short>(kColourBits));
    std::uint16_t tail[4];
    for (int y = ys.first; y < ys.last; ++y) {
        const std::uint16_t* row = picture.row(y) + left;
        for (std::size_t x = 0; x < lanes; x += 4) {
            const std::uint16_t* four = row + x;
            if (x + 4 > wide) { // the last few, with the row's last pixel again
                for (std::size_t k = 0; k < 4; ++k) {
                    tail[k] = row[std::min(x + k, wide - 1)];
                }
                four = tail;
            }
            const auto squared = [&](std::size_t k) {
                const __m128 d = _mm_sub_ps(_mm_load_ps(&oklab[four[k] & kColourBits].l),
                                            _mm_load_ps(&means_[x + k].l));
                return _mm_mul_ps(d, d);
            };
            __m128 l = squared(0);
            __m128 a = squared(1);
            __m128 b = squared(2);
            __m128 unused = squared(3);
            _MM_TRANSPOSE4_PS(l, a, b, unused);
            // Summed in the order the scalar form sums them, so each lane rounds as it would.
            const __m128 d = _mm_add_ps(_mm_add_ps(l, a), b);
            const __m128i v = _mm_unpacklo_epi16(
                _mm_and_si128(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(four)), colour_bits),
                _mm_setzero_si128());
            const __m128 kept_d = _mm_loadu_ps(nearest_distance_.data() + x);
            const __m128i kept_v =
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(nearest_value_.data() + x));
            const __m128 larger = _mm_castsi128_ps(_mm_cmpgt_epi32(v, kept_v));
            const __m128 take =
                _mm_or_ps(_mm_cmplt_ps(d, kept_d), _mm_and_ps(_mm_cmpeq_ps(d, kept_d), larger));
            _mm_storeu_ps(nearest_distance_.data() + x,
                          _mm_or_ps(_mm_and_ps(take, d), _mm_andnot_ps(take, kept_d)));
            _mm_storeu_si128(
                reinterpret_cast<__m128i*>(nearest_value_.data() + x),
                _mm_castps_si128(_mm_or_ps(_mm_and_ps(take, _mm_castsi128_ps(v)),
                                           _mm_andnot_ps(take, _mm_castsi128_ps(kept_v)))));
        }
    }
}

#else

void BoxPicker::find_nearest(const FrameView& picture, int left, SourceSpan ys) {
    const std::size_t wide = red_green_.size();
    nearest_distance_.assign(wide, std::numeric_limits<float>::infinity());
    nearest_value_.assign(wide, -1);
    for (int y = ys.first; y < ys.last; ++y) {
        const std::uint16_t* row = picture.row(y) + left;
        for (std::size_t x = 0; x < wide; ++x) {
            const auto v = static_cast<std::int32_t>(row[x] & kColourBits);
            const OklabLanes& c = tables_.oklab[static_cast<std::size_t>(v)];
            const float dl = c.l - means_[x].l;
            const float da = c.a - means_[x].a;
            const float db = c.b - means_[x].b;
            const float d = dl * dl + da * da + db * db;
            if (order_key(d, v) < order_key(nearest_distance_[x], nearest_value_[x])) {
                nearest_distance_[x] = d;
                nearest_value_[x] = v;
            }
        }
    }
}

#endif

// Along whole rows of the picture, not box by box: the columns' sums, then each box's mean from
// its columns', then each column's pixel nearest its box's mean, then each box's nearest of its
// columns'. The sums are whole numbers, so the mean does not depend on the order of the pixels,
// nor does the nearest pixel with its tie to the larger value.
void BoxPicker::pick_side_by_side(const FrameView& picture, const std::vector<SourceSpan>& x_spans,
                                  SourceSpan ys, std::uint16_t* out) {
    const int left = x_spans[side_by_side_.front()].first;
    sum_columns(picture, left, static_cast<std::size_t>(x_spans[side_by_side_.back()].last - left),
                ys);
    find_means(x_spans, left, ys.last - ys.first);
    find_nearest(picture, left, ys);
    for (const std::size_t column : side_by_side_) {
        std::uint64_t best = std::numeric_limits<std::uint64_t>::max();
        for (int x = x_spans[column].first - left; x < x_spans[column].last - left; ++x) {
            const auto at = static_cast<std::size_t>(x);
            best = std::min(best, order_key(nearest_distance_[at], nearest_value_[at]));
        }
        out[column] = static_cast<std::uint16_t>(kColourBits - (best & 0xFFFFu));
    }
}

// A box that shares columns with the one before it (the middle one of a picture enlarged to an
// odd width from an even one) is picked on its own.
void BoxPicker::pick_row(const FrameView& picture, const std::vector<SourceSpan>& x_spans,
                         std::size_t columns, SourceSpan ys, std::uint16_t* out) {
    side_by_side_.clear();
    overlapping_.clear();
    for (std::size_t column = 0; column < columns; ++column) {
        const SourceSpan xs = x_spans[column];
        if (!side_by_side_.empty()) {
            const SourceSpan before = x_spans[side_by_side_.back()];
            if (xs != before && xs.first < before.last) {
                overlapping_.push_back(column);
                continue;
            }
        }
        side_by_side_.push_back(column);
    }
    if (!side_by_side_.empty()) {
        pick_side_by_side(picture, x_spans, ys, out);
    }
    for (const std::size_t column : overlapping_) {
        side_by_side_.assign(1, column);
        pick_side_by_side(picture, x_spans, ys, out);
    }
}

} // namespace ca32k
