#include "platform/terminal/image_presenter.h"

#include "platform/terminal/kitty_encoder.h"
#include "platform/terminal/sixel_encoder.h"

#include <algorithm>

namespace ca32k {

namespace {

void append_cursor(int row, int column, std::string& out) {
    out += "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H";
}

} // namespace

void ImagePresenter::remove(std::string& out) {
    if (shown_ && graphics_ == Graphics::kitty) {
        out += kitty_delete_image();
    }
    shown_ = false;
}

void ImagePresenter::present(const ImageLayout& layout, int cell_height, const FrameView& screen,
                             std::string& out) {
    const bool everything = !shown_ || !(layout == layout_) || cell_height != cell_height_;
    const int width = screen.width;
    const std::size_t size = static_cast<std::size_t>(width) * screen.height;
    bool changed = everything || screen_.width != width || screen_.pixels.size() != size;
    screen_.width = width;
    screen_.height = screen.height;
    screen_.pixels.resize(size);
    for (int y = 0; y < screen.height; ++y) {
        const std::uint16_t* row = screen.row(y);
        std::uint16_t* kept = screen_.pixels.data() + static_cast<std::size_t>(y) * width;
        if (!changed && std::equal(row, row + width, kept)) {
            continue;
        }
        changed = true;
        std::copy(row, row + width, kept);
    }
    if (!changed) {
        return; // no generation since the last frame: nothing to send
    }
    if (everything) {
        remove(out);
        out += "\x1b[0m\x1b[2J";
        layout_ = layout;
        cell_height_ = cell_height;
        shown_image_.clear();
    }
    shown_ = true;
    make_image(layout, screen_.view(), image_);
    if (graphics_ == Graphics::kitty) {
        rgb_.resize(image_.size() * 3);
        std::uint8_t* byte = rgb_.data();
        for (const std::uint32_t rgb : image_) { // a widened channel's top five bits: its level
            *byte++ = levels_[rgb >> 19 & 31];
            *byte++ = levels_[rgb >> 11 & 31];
            *byte++ = levels_[rgb >> 3 & 31];
        }
        append_cursor(layout.row, layout.column, out);
        encode_kitty_image(rgb_, layout.width, layout.height, layout.x_offset, layout.y_offset,
                           out);
        return;
    }
    present_sixel_bands(layout, cell_height, everything, out);
}

// One image per cell row of the picture: each starts at a cell, and one that did not change
// is not sent again.
void ImagePresenter::present_sixel_bands(const ImageLayout& layout, int cell_height,
                                         bool everything, std::string& out) {
    const bool compare = !everything && shown_image_.size() == image_.size();
    for (int top = 0, band = 0; top < layout.height; top += cell_height, ++band) {
        const int rows = std::min(cell_height, layout.height - top);
        const std::size_t first = static_cast<std::size_t>(top) * layout.width;
        const std::size_t count = static_cast<std::size_t>(rows) * layout.width;
        if (compare && std::equal(image_.begin() + static_cast<std::ptrdiff_t>(first),
                                  image_.begin() + static_cast<std::ptrdiff_t>(first + count),
                                  shown_image_.begin() + static_cast<std::ptrdiff_t>(first))) {
            continue;
        }
        append_cursor(layout.row + band, layout.column, out);
        encode_sixel_image(image_.data() + first, layout.width, rows, layout.width,
                           colour_registers_, levels_, out);
    }
    shown_image_.swap(image_); // the next make_image writes every pixel of image_ again
}

} // namespace ca32k
