// Where the picture goes in a terminal and how it is scaled there. Each character cell shows
// two pixels, one above the other (an upper half block in two colours), so a cell is one
// pixel wide and two high. The picture is scaled to fit with its aspect kept, up or down,
// centred, and mirror-symmetric: output column i and column (width - 1 - i) take mirrored
// source columns, so a four-fold symmetric screen stays symmetric in the terminal.
#pragma once

#include "platform/pc/frame_view.h"

#include <cstdint>
#include <vector>

namespace ca32k {

// The source pixels [first, last) that one output pixel stands for along one axis.
struct SourceSpan {
    int first;
    int last;

    bool operator==(const SourceSpan&) const = default;
};

struct FrameLayout {
    int columns = 0; // the terminal's size in cells
    int rows = 0;
    bool too_small = false;          // not even a few cells: a notice instead of the picture
    int pixels_wide = 0;             // output pixels: cells across
    int pixels_high = 0;             // output pixels: two per cell row, always even
    int left = 0;                    // first cell column of the picture, from 0
    int top = 0;                     // first cell row of the picture, from 0
    std::vector<SourceSpan> x_spans; // one per output column
    std::vector<SourceSpan> y_spans; // one per output pixel row
};

constexpr int kSmallestPictureColumns = 8;
constexpr int kSmallestPictureRows = 2;

FrameLayout fit_frame(int columns, int rows, int picture_width, int picture_height);

// Spans for `outputs` pixels over `inputs`, mirror-symmetric. Shrinking, they tile the source;
// enlarging, each takes the one pixel it lands on.
std::vector<SourceSpan> mirrored_spans(int outputs, int inputs);

// The picture's output pixels, one for each box of a y span by an x span, as 0xRRGGBB
// (channels widened to 8 bits), row by row: each one of the pixels of its source box, the one
// perceptually nearest to the box's mean colour in linear light. So a shrunk picture keeps the
// brightness of its boxes (an average of the 8-bit values would darken them) and only colours the
// picture has (no mixtures of them). A picture mirrored left to right or top to bottom, in spans
// that are too, gives a mirrored result, worked out for one half of that axis.
void scale_picture(const std::vector<SourceSpan>& x_spans, const std::vector<SourceSpan>& y_spans,
                   const FrameView& picture, std::vector<std::uint32_t>& out);
// The same, each box picked on its own whatever the symmetry: what scale_picture must equal.
void scale_every_box(const std::vector<SourceSpan>& x_spans, const std::vector<SourceSpan>& y_spans,
                     const FrameView& picture, std::vector<std::uint32_t>& out);
// The same for the layout's spans.
inline void scale_picture(const FrameLayout& layout, const FrameView& picture,
                          std::vector<std::uint32_t>& out) {
    scale_picture(layout.x_spans, layout.y_spans, picture, out);
}

} // namespace ca32k
