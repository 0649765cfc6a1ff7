#include "platform/terminal/image_layout.h"

#include "platform/kit/rgb888.h"
#include "platform/terminal/terminal_size.h"

#include <algorithm>
#include <cstdint>

namespace ca32k {

namespace {

// The start of an extent of `size` pixels centred in `room`, in a cell and pixels into it.
void centre(int room, int size, int cell, bool whole_cells, int& at, int& offset) {
    // With room 100, size 70 and cells of 10, start is 15: cell 1 and offset 5, or cell 2 and
    // offset 0 when whole cells are asked for.
    const int start = (room - size) / 2;
    if (!whole_cells) {
        at = start / cell;
        offset = start % cell;
        return;
    }
    at = std::min((start + cell / 2) / cell, (room - size) / cell); // nearest cell that fits
    offset = 0;
}

// The largest whole scale at which the picture has at most kMostImagePixels (a screen itself
// has far fewer).
int largest_scale(int picture_width, int picture_height) {
    const std::int64_t picture = std::int64_t{picture_width} * picture_height;
    int scale = 1;
    while (picture * (scale + 1) * (scale + 1) <= kMostImagePixels) {
        ++scale;
    }
    return scale;
}

} // namespace

ImageLayout fit_image(int columns, int rows, int cell_width, int cell_height, int picture_width,
                      int picture_height, int rows_kept, bool whole_cells) {
    ImageLayout layout;
    // In a wide type, and no larger than a screen can be, whatever the terminal said.
    const auto room = [](std::int64_t cells, std::int64_t cell) {
        return static_cast<int>(std::clamp<std::int64_t>(cells * cell, 0, kMostScreenPixels));
    };
    const int room_wide = room(columns, cell_width);
    const int room_high = room(std::int64_t{rows} - rows_kept, cell_height);
    if (room_wide <= 0 || room_high <= 0 || picture_width <= 0 || picture_height <= 0 ||
        cell_width <= 0 || cell_height <= 0) {
        return layout;
    }
    layout.scale = std::min({room_wide / picture_width, room_high / picture_height,
                             largest_scale(picture_width, picture_height)});
    if (layout.scale >= 1) {
        layout.width = picture_width * layout.scale;
        layout.height = picture_height * layout.scale;
    } else if (std::int64_t{room_wide} * picture_height <=
               std::int64_t{room_high} * picture_width) {
        layout.width = room_wide;
        layout.height = static_cast<int>(std::int64_t{picture_height} * room_wide / picture_width);
    } else {
        layout.height = room_high;
        layout.width = static_cast<int>(std::int64_t{picture_width} * room_high / picture_height);
    }
    if (layout.width <= 0 || layout.height <= 0) {
        return {};
    }
    if (layout.scale == 0) {
        layout.x_spans = mirrored_spans(layout.width, picture_width);
        layout.y_spans = mirrored_spans(layout.height, picture_height);
    }
    centre(room_wide, layout.width, cell_width, whole_cells, layout.column, layout.x_offset);
    centre(room_high, layout.height, cell_height, whole_cells, layout.row, layout.y_offset);
    return layout;
}

void make_image(const ImageLayout& layout, const FrameView& picture,
                std::vector<std::uint32_t>& out) {
    if (layout.scale == 0) {
        scale_picture(layout.x_spans, layout.y_spans, picture, out);
        return;
    }
    const int s = layout.scale;
    out.resize(static_cast<std::size_t>(layout.width) * layout.height);
    std::uint32_t* pixel = out.data();
    for (int y = 0; y < picture.height; ++y) {
        const std::uint16_t* row = picture.row(y);
        std::uint32_t* first = pixel;
        if (s == 1) { // the usual scale in a terminal of images: a loop the compiler vectorises
            pixel = std::transform(row, row + picture.width, pixel,
                                   [](std::uint16_t v) { return rgb888(v); });
        } else {
            for (int x = 0; x < picture.width; ++x) {
                pixel = std::fill_n(pixel, s, rgb888(row[x]));
            }
        }
        for (int copy = 1; copy < s; ++copy) {
            pixel = std::copy(first, first + layout.width, pixel);
        }
    }
}

} // namespace ca32k
