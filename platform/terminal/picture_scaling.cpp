// scale_picture, declared in frame_layout.h: the pick of one pixel for each box of the picture.
#include "platform/kit/rgb888.h"
#include "platform/terminal/frame_layout.h"
#include "platform/terminal/perceptual_colour.h"

#include <algorithm>
#include <array>
#include <bit>
#include <limits>

namespace ca32k {

namespace {

struct Tables {
    std::array<std::uint32_t, 32> linear{};
    const Oklab* oklab = nullptr;
};

// The box's pixel nearest in OKLab to the mean of the box in linear light. The sums are whole
// numbers and a tie goes to the larger colour value, so a box and its mirror image, which hold
// the same pixels in another order, pick the same one: the picture stays symmetric.
std::uint16_t pick(const std::uint16_t* pixels, std::ptrdiff_t stride, SourceSpan xs, SourceSpan ys,
                   const Tables& tables) {
    const std::uint16_t first = pixels[ys.first * stride + xs.first] & 0x7FFFu;
    std::uint64_t r = 0;
    std::uint64_t g = 0;
    std::uint64_t b = 0;
    bool uniform = true;
    for (int y = ys.first; y < ys.last; ++y) {
        const std::uint16_t* row = pixels + y * stride;
        for (int x = xs.first; x < xs.last; ++x) {
            const std::uint16_t v = row[x] & 0x7FFFu;
            r += tables.linear[v >> 10];
            g += tables.linear[(v >> 5) & 31];
            b += tables.linear[v & 31];
            uniform = uniform && v == first;
        }
    }
    if (uniform) {
        return first; // a single pixel, or a box of one colour (often all dark)
    }
    const double whole =
        static_cast<double>(kLinearOne) * (xs.last - xs.first) * (ys.last - ys.first);
    const Oklab mean = oklab_from_linear_fast(static_cast<float>(static_cast<double>(r) / whole),
                                              static_cast<float>(static_cast<double>(g) / whole),
                                              static_cast<float>(static_cast<double>(b) / whole));
    // The distance and the colour in one key, so that the search has no branch on the data: a
    // float of 0 or more orders as its bits do, and the complement of the colour puts the larger
    // colour first among equal distances.
    std::uint64_t best = std::numeric_limits<std::uint64_t>::max();
    for (int y = ys.first; y < ys.last; ++y) {
        const std::uint16_t* row = pixels + y * stride;
        for (int x = xs.first; x < xs.last; ++x) {
            const std::uint16_t v = row[x] & 0x7FFFu;
            const Oklab& c = tables.oklab[v];
            const float dl = c.l - mean.l;
            const float da = c.a - mean.a;
            const float db = c.b - mean.b;
            const float distance = dl * dl + da * da + db * db;
            const std::uint64_t key =
                std::uint64_t{std::bit_cast<std::uint32_t>(distance)} << 16 | (0x7FFFu - v);
            best = std::min(best, key);
        }
    }
    return static_cast<std::uint16_t>(0x7FFFu - (best & 0xFFFFu));
}

} // namespace

void scale_picture(const std::vector<SourceSpan>& x_spans, const std::vector<SourceSpan>& y_spans,
                   const FrameView& picture, std::vector<std::uint32_t>& out) {
    out.resize(x_spans.size() * y_spans.size());
    if (out.empty()) {
        return;
    }
    Tables tables;
    for (int c = 0; c < 32; ++c) {
        tables.linear[static_cast<std::size_t>(c)] = linear_channel(c);
    }
    tables.oklab = oklab_table();
    std::uint32_t* pixel = out.data();
    for (const SourceSpan& ys : y_spans) {
        for (const SourceSpan& xs : x_spans) {
            *pixel++ = rgb888(pick(picture.rows, picture.stride, xs, ys, tables));
        }
    }
}

} // namespace ca32k
