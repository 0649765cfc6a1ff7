// The pixel that stands for a box of the picture: the box's pixel perceptually nearest (in
// OKLab) to the box's mean colour in linear light, the larger colour value among equally near
// ones. The result depends only on which pixels the box holds, not on their order, so a box and
// its mirror image pick the same one.
#pragma once

#include "platform/pc/frame_view.h"
#include "platform/terminal/frame_layout.h"

#include <cstdint>
#include <vector>

namespace ca32k {

struct BoxPickTables;

// An OKLab colour in the four lanes of a vector register, the last one 0.
struct alignas(16) OklabLanes {
    float l;
    float a;
    float b;
    float zero;
};

class BoxPicker {
  public:
    BoxPicker();

    // The colour values (15 bits, bit 15 of the pixels ignored) picked for the boxes of rows
    // `ys` of `picture` and the first `columns` of `x_spans`, one into each of `out`. The spans
    // are in order (each starts where the one before starts or further right); none may be
    // empty, nor `ys` more than 65536 rows.
    void pick_row(const FrameView& picture, const std::vector<SourceSpan>& x_spans,
                  std::size_t columns, SourceSpan ys, std::uint16_t* out);

  private:
    void pick_side_by_side(const FrameView& picture, const std::vector<SourceSpan>& x_spans,
                           SourceSpan ys, std::uint16_t* out);
    void sum_columns(const FrameView& picture, int left, std::size_t wide, SourceSpan ys);
    void find_means(const std::vector<SourceSpan>& x_spans, int left, int pixels_high);
    void find_nearest(const FrameView& picture, int left, SourceSpan ys);

    const BoxPickTables& tables_; // made at the first picker
    // For each column of the row of boxes, from the first box's: the sums of its pixels in
    // linear light, its box's mean, and its pixel nearest that mean with that one's distance.
    std::vector<std::uint64_t> red_green_;
    std::vector<std::uint32_t> blue_;
    std::vector<OklabLanes> means_; // for whole groups of four columns
    std::vector<float> nearest_distance_;
    std::vector<std::int32_t> nearest_value_;
    // The boxes of the row side by side (each the one before again or from where it ends), and
    // those that overlap the one before.
    std::vector<std::size_t> side_by_side_;
    std::vector<std::size_t> overlapping_;
};

} // namespace ca32k
