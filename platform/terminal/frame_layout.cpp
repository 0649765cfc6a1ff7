#include "platform/terminal/frame_layout.h"

#include "platform/screen_files.h"

#include <algorithm>

namespace ca32k {

namespace {

// Spans for `outputs` pixels over `inputs`, built for the first half and mirrored for the
// second. Shrinking, they tile the source; enlarging, each takes the one pixel it lands on.
std::vector<SourceSpan> mirrored_spans(int outputs, int inputs) {
    std::vector<SourceSpan> spans(static_cast<std::size_t>(outputs));
    const auto at = [&](long long numerator) { return static_cast<int>(numerator / outputs); };
    for (int i = 0; i < outputs / 2; ++i) {
        int first = 0;
        int last = 0;
        if (outputs <= inputs) {
            first = at(static_cast<long long>(i) * inputs);
            last = at(static_cast<long long>(i + 1) * inputs);
        } else {
            first = at(static_cast<long long>(2 * i + 1) * inputs / 2);
            last = first + 1;
        }
        spans[static_cast<std::size_t>(i)] = {first, last};
        spans[static_cast<std::size_t>(outputs - 1 - i)] = {inputs - last, inputs - first};
    }
    if (outputs % 2 == 1) {
        const int first =
            outputs <= inputs ? at(static_cast<long long>(outputs / 2) * inputs) : (inputs - 1) / 2;
        spans[static_cast<std::size_t>(outputs / 2)] = {first, inputs - first};
    }
    return spans;
}

} // namespace

FrameLayout fit_frame(int columns, int rows, int picture_width, int picture_height) {
    FrameLayout layout;
    layout.columns = columns;
    layout.rows = rows;
    if (columns < kSmallestPictureColumns || rows < kSmallestPictureRows || picture_width <= 0 ||
        picture_height <= 0) {
        layout.too_small = true;
        return layout;
    }
    const long long room_high = 2LL * rows;
    long long wide = columns;
    long long high = room_high;
    if (columns * static_cast<long long>(picture_height) <= room_high * picture_width) {
        high = columns * static_cast<long long>(picture_height) / picture_width;
    } else {
        wide = room_high * picture_width / picture_height;
    }
    if ((columns - wide) % 2 != 0) {
        --wide; // equal margins left and right
    }
    high -= high % 2;
    if (wide < kSmallestPictureColumns || high / 2 < kSmallestPictureRows) {
        layout.too_small = true;
        return layout;
    }
    layout.pixels_wide = static_cast<int>(wide);
    layout.pixels_high = static_cast<int>(high);
    layout.left = static_cast<int>((columns - wide) / 2);
    layout.top = static_cast<int>((rows - high / 2) / 2);
    layout.x_spans = mirrored_spans(layout.pixels_wide, picture_width);
    layout.y_spans = mirrored_spans(layout.pixels_high, picture_height);
    return layout;
}

namespace {

// The three channels of a pixel side by side in one 64-bit word, 21 bits apiece (blue from bit
// 0, green from 21, red from 42), so that one addition sums all three. Each lane holds the
// channel widened to 8 bits, (c << 3) | (c >> 2): the shift by 2 only brings in bits that the
// mask drops, so no lane spills into the next.
constexpr int kGreenLane = 21;
constexpr int kRedLane = 42;
constexpr std::uint64_t kLaneMask = (std::uint64_t{1} << kGreenLane) - 1;
constexpr std::uint64_t kLowThreeBits = 7 | 7ULL << kGreenLane | 7ULL << kRedLane;
// A lane holds the sum of this many widened channels (255 at most) without spilling.
constexpr std::uint32_t kMostSummedInLane = kLaneMask / 255;

constexpr std::uint64_t widened_lanes(std::uint16_t v) {
    // One multiplication makes three copies of the pixel 16 bits apart; the mask keeps blue
    // from the first, green from the second and red from the third.
    constexpr std::uint64_t kCopies = 1 | 1ULL << 16 | 1ULL << 32;
    constexpr std::uint64_t kChannels = 0x001F | 0x03E0ULL << 16 | 0x7C00ULL << 32;
    const std::uint64_t spread = (v * kCopies) & kChannels;
    return spread << 3 | ((spread >> 2) & kLowThreeBits);
}

constexpr bool lanes_widen_as_the_screen_files_do() {
    for (int v = 0; v < 32; ++v) {
        const std::uint64_t lanes = widened_lanes(static_cast<std::uint16_t>(v << 10 | v << 5 | v));
        const std::uint64_t expected = widen_channel(v);
        if (lanes != (expected << kRedLane | expected << kGreenLane | expected)) {
            return false;
        }
    }
    return true;
}
static_assert(lanes_widen_as_the_screen_files_do());

// Rounded averages by a multiplication instead of three divisions per output pixel (those
// dominate when the boxes are small). With m = floor(2^55 / d) + 1, (n * m) >> 55 is n / d
// exactly while n * d < 2^55; a sum is below 256 * d, so that holds for any box of fewer than
// 2^23 pixels (the largest screen has 480,000).
constexpr int kReciprocalShift = 55;
constexpr std::uint32_t kLargestReciprocalBox = 1U << 23;

struct RoundedAverage {
    std::uint64_t multiplier = 0;
    std::uint32_t count = 1;

    explicit RoundedAverage(std::uint32_t pixels)
        : multiplier((std::uint64_t{1} << kReciprocalShift) / pixels + 1), count(pixels) {}

    std::uint32_t of(std::uint32_t sum) const {
        const std::uint64_t rounded = sum + count / 2;
        if (count >= kLargestReciprocalBox) {
            return static_cast<std::uint32_t>(rounded / count);
        }
        return static_cast<std::uint32_t>((rounded * multiplier) >> kReciprocalShift);
    }
};

} // namespace

// The source rows of a pixel row are first added up per source column (whole rows, a loop
// without branches), then the columns of each output pixel; all three channels go together in
// one word. This is the costliest part of presenting on the terminal: every source pixel is
// read at every frame.
void scale_picture(const FrameLayout& layout, const std::uint16_t* pixels, std::ptrdiff_t stride,
                   std::vector<std::uint32_t>& out) {
    out.resize(layout.x_spans.size() * layout.y_spans.size());
    if (out.empty()) {
        return;
    }
    // The spans are in order across the picture, so these bound every one of them.
    const int first_column = layout.x_spans.front().first;
    const int last_column = layout.x_spans.back().last;
    int widest = 0;
    for (const SourceSpan& xs : layout.x_spans) {
        widest = std::max(widest, xs.last - xs.first);
    }
    std::vector<std::uint64_t> columns(static_cast<std::size_t>(last_column - first_column));
    std::vector<RoundedAverage> average_by_width; // for boxes as high as the last row's
    std::uint32_t averaged_rows = 0;
    std::uint32_t* pixel = out.data();
    for (const SourceSpan& ys : layout.y_spans) {
        std::fill(columns.begin(), columns.end(), std::uint64_t{0});
        for (int y = ys.first; y < ys.last; ++y) {
            const std::uint16_t* row = pixels + y * stride + first_column;
            for (std::size_t x = 0; x < columns.size(); ++x) {
                columns[x] += widened_lanes(row[x]);
            }
        }
        const auto rows = static_cast<std::uint32_t>(ys.last - ys.first);
        if (rows != averaged_rows) {
            averaged_rows = rows;
            average_by_width.clear();
            for (int wide = 0; wide <= widest; ++wide) {
                average_by_width.emplace_back(rows * static_cast<std::uint32_t>(std::max(wide, 1)));
            }
        }
        // A tall box of a tiny terminal could overflow the lanes: add those channel by channel.
        const bool lanes_hold_box = rows * static_cast<std::uint32_t>(widest) <= kMostSummedInLane;
        for (const SourceSpan& xs : layout.x_spans) {
            std::uint32_t r = 0;
            std::uint32_t g = 0;
            std::uint32_t b = 0;
            const std::uint64_t* column = columns.data() + (xs.first - first_column);
            const int wide = xs.last - xs.first;
            if (lanes_hold_box) {
                std::uint64_t sum = 0;
                for (int x = 0; x < wide; ++x) {
                    sum += column[x];
                }
                r = static_cast<std::uint32_t>(sum >> kRedLane & kLaneMask);
                g = static_cast<std::uint32_t>(sum >> kGreenLane & kLaneMask);
                b = static_cast<std::uint32_t>(sum & kLaneMask);
            } else {
                for (int x = 0; x < wide; ++x) {
                    r += static_cast<std::uint32_t>(column[x] >> kRedLane & kLaneMask);
                    g += static_cast<std::uint32_t>(column[x] >> kGreenLane & kLaneMask);
                    b += static_cast<std::uint32_t>(column[x] & kLaneMask);
                }
            }
            const RoundedAverage& average = average_by_width[static_cast<std::size_t>(wide)];
            *pixel++ = average.of(r) << 16 | average.of(g) << 8 | average.of(b);
        }
    }
}

} // namespace ca32k
