// scale_picture, declared in frame_layout.h: the pick of one pixel for each box of the picture.
#include "platform/kit/rgb888.h"
#include "platform/terminal/box_pick.h"
#include "platform/terminal/frame_layout.h"

#include <algorithm>
#include <cstring>

namespace ca32k {

namespace {

// Spans i and n - 1 - i are mirror images of each other over `inputs` pixels.
bool mirrored(const std::vector<SourceSpan>& spans, int inputs) {
    const std::size_t n = spans.size();
    for (std::size_t i = 0; i < n / 2; ++i) {
        const SourceSpan a = spans[i];
        const SourceSpan b = spans[n - 1 - i];
        if (a.first != inputs - b.last || a.last != inputs - b.first) {
            return false;
        }
    }
    return n % 2 == 0 || spans[n / 2].first == inputs - spans[n / 2].last;
}

// Four pixels from memory in reverse order (the 16-bit lanes reversed, whatever the byte order).
std::uint64_t reversed_four(const std::uint16_t* pixels) {
    std::uint64_t v = 0;
    std::memcpy(&v, pixels, sizeof v);
    v = (v >> 16 & 0x0000FFFF0000FFFFu) | (v & 0x0000FFFF0000FFFFu) << 16;
    return v >> 32 | v << 32;
}

// The first `rows` rows, compared four pixels at a time: the check is a small part of the picks
// it saves.
bool mirrored_left_to_right(const FrameView& picture, int rows) {
    const int w = picture.width;
    for (int y = 0; y < rows; ++y) {
        const std::uint16_t* row = picture.row(y);
        int x = 0;
        for (; x + 4 <= w / 2; x += 4) {
            std::uint64_t left = 0;
            std::memcpy(&left, row + x, sizeof left);
            if (left != reversed_four(row + w - 4 - x)) {
                return false;
            }
        }
        for (; x < w / 2; ++x) {
            if (row[x] != row[w - 1 - x]) {
                return false;
            }
        }
    }
    return true;
}

bool mirrored_top_to_bottom(const FrameView& picture) {
    for (int y = 0; y < picture.height / 2; ++y) {
        const std::uint16_t* row = picture.row(y);
        if (!std::equal(row, row + picture.width, picture.row(picture.height - 1 - y))) {
            return false;
        }
    }
    return true;
}

// Picks the boxes of the first `columns` x spans and `rows` y spans.
void pick_boxes(const std::vector<SourceSpan>& x_spans, const std::vector<SourceSpan>& y_spans,
                std::size_t columns, std::size_t rows, const FrameView& picture,
                std::vector<std::uint32_t>& out) {
    BoxPicker picker;
    std::vector<std::uint16_t> picked(columns);
    for (std::size_t y = 0; y < rows; ++y) {
        picker.pick_row(picture, x_spans, columns, y_spans[y], picked.data());
        std::uint32_t* row = out.data() + y * x_spans.size();
        for (std::size_t x = 0; x < columns; ++x) {
            row[x] = rgb888(picked[x]);
        }
    }
}

} // namespace

// A box and its mirror image hold the same pixels, so where both the spans and the picture are
// mirrored (the automaton's screen always is, four ways), the picks of the first half of each
// axis (and its middle) are mirrored into the second half rather than made again.
void scale_picture(const std::vector<SourceSpan>& x_spans, const std::vector<SourceSpan>& y_spans,
                   const FrameView& picture, std::vector<std::uint32_t>& out) {
    const std::size_t wide = x_spans.size();
    const std::size_t high = y_spans.size();
    out.resize(wide * high);
    if (out.empty()) {
        return;
    }
    const bool mirror_y = mirrored(y_spans, picture.height) && mirrored_top_to_bottom(picture);
    // A picture mirrored top to bottom is mirrored left to right if its upper half is.
    const bool mirror_x =
        mirrored(x_spans, picture.width) &&
        mirrored_left_to_right(picture, mirror_y ? (picture.height + 1) / 2 : picture.height);
    const std::size_t columns = mirror_x ? (wide + 1) / 2 : wide;
    const std::size_t rows = mirror_y ? (high + 1) / 2 : high;
    pick_boxes(x_spans, y_spans, columns, rows, picture, out);
    for (std::size_t y = 0; y < rows; ++y) {
        std::uint32_t* row = out.data() + y * wide;
        for (std::size_t x = columns; x < wide; ++x) {
            row[x] = row[wide - 1 - x];
        }
    }
    for (std::size_t y = rows; y < high; ++y) {
        const std::uint32_t* mirror = out.data() + (high - 1 - y) * wide;
        std::copy(mirror, mirror + wide, out.data() + y * wide);
    }
}

void scale_every_box(const std::vector<SourceSpan>& x_spans, const std::vector<SourceSpan>& y_spans,
                     const FrameView& picture, std::vector<std::uint32_t>& out) {
    out.resize(x_spans.size() * y_spans.size());
    pick_boxes(x_spans, y_spans, x_spans.size(), y_spans.size(), picture, out);
}

} // namespace ca32k
