/*
 * Fits a picture into a terminal and works out which source pixels each output pixel covers. A
 * cell counts as two square pixels, one above the other. fit_frame picks the largest size that
 * keeps the proportions, trims it to whole cells and centres it, then has mirrored_spans divide
 * each axis so that a symmetric picture stays symmetric.
 */
#include "platform/terminal/frame_layout.h"

#include <algorithm>

namespace ca32k {

// Built for the first half and mirrored for the second.
std::vector<SourceSpan> mirrored_spans(int outputs, int inputs) {
    std::vector<SourceSpan> spans(static_cast<std::size_t>(outputs));
    const auto at = [&](long long numerator) { return static_cast<int>(numerator / outputs); };
    for (int i = 0; i < outputs / 2; ++i) {
        int first = 0;
        int last = 0;
        if (outputs <= inputs) {
            // Shrinking: neighbouring spans share their boundary, so no input is skipped. For 4
            // outputs from 10 inputs the first half gets 0-2 and 2-5, the mirror 5-8 and 8-10,
            // ends excluded.
            first = at(static_cast<long long>(i) * inputs);
            last = at(static_cast<long long>(i + 1) * inputs);
        } else {
            // Enlarging: each output takes the one input under its centre. For 4 outputs from 2
            // inputs that is 0, 0, 1, 1.
            first = at(static_cast<long long>(2 * i + 1) * inputs / 2);
            last = first + 1;
        }
        spans[static_cast<std::size_t>(i)] = {first, last};
        spans[static_cast<std::size_t>(outputs - 1 - i)] = {inputs - last, inputs - first};
    }
    // The middle output is its own mirror image, so its span must be symmetric: 3 outputs from 10
    // inputs give it 3-7.
    if (outputs % 2 == 1) {
        const int first =
            outputs <= inputs ? at(static_cast<long long>(outputs / 2) * inputs) : (inputs - 1) / 2;
        spans[static_cast<std::size_t>(outputs / 2)] = {first, inputs - first};
    }
    return spans;
}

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
    // Compares the proportions by cross-multiplying, without rounding. A 320x200 picture in 80
    // columns and 24 rows has 16000 against 15360, so the height limits it: 48 pixels high, 76
    // wide, 2 columns of margin on each side.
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

} // namespace ca32k
