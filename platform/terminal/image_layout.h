// Where the picture goes as an image in a terminal whose character cells are known in pixels:
// the largest whole scale that fits, centred (each screen pixel a square of that many pixels),
// up to an image of kMostImagePixels; when not even the screen's own size fits, shrunk with its
// shape kept. However large the terminal says it is, the image is placed in at most a screen's
// pixels (kMostScreenPixels each way).
#pragma once

#include "platform/pc/frame_view.h"
#include "platform/terminal/frame_layout.h"

namespace ca32k {

struct ImageLayout {
    int scale = 0; // whole scale; 0 when shrunk
    int width = 0; // the image in pixels
    int height = 0;
    int column = 0; // the cell of its upper left corner, from 0
    int row = 0;
    int x_offset = 0; // pixels into that cell (always 0 with whole_cells)
    int y_offset = 0;
    std::vector<SourceSpan> x_spans; // when shrunk: the source pixels of each image pixel
    std::vector<SourceSpan> y_spans;

    bool operator==(const ImageLayout&) const = default;
};

// For a terminal of columns x rows cells of cell_width x cell_height pixels. `rows_kept` rows at
// the bottom stay free (an image that reaches the last row can make a terminal scroll).
// `whole_cells`: the image starts at a cell's corner (sixel has no finer placing).
ImageLayout fit_image(int columns, int rows, int cell_width, int cell_height, int picture_width,
                      int picture_height, int rows_kept, bool whole_cells);

// The image of `picture` as 0xRRGGBB, row by row: enlarged by the whole scale, or shrunk as the
// half blocks are (each pixel one of its box's).
void make_image(const ImageLayout& layout, const FrameView& picture,
                std::vector<std::uint32_t>& out);

} // namespace ca32k
