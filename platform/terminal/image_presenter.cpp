#include "platform/terminal/image_presenter.h"

#include "platform/kit/rgb888.h"
#include "platform/terminal/kitty_encoder.h"
#include "platform/terminal/sixel_encoder.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace ca32k {

namespace {

// The terminal's answer to a command whose pixels it reads from a file comes within a frame or
// two; one that does not come in this long means the file is no way to send them.
constexpr auto kAnswerWait = std::chrono::seconds(1);

// Layout cells count from 0, the terminal's cursor positions from 1.
void append_cursor(int row, int column, std::string& out) {
    out += "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H";
}

// Each colour value's four bytes in memory: red, green, blue (widened) and an opaque alpha.
const std::array<std::uint32_t, 1 << 15>& rgba_of_colour() {
    static const auto table = [] {
        std::array<std::uint32_t, 1 << 15> values{};
        for (std::size_t v = 0; v < values.size(); ++v) {
            const Rgb888 c = widen_colour(static_cast<std::uint16_t>(v));
            const std::uint8_t bytes[4] = {c.red, c.green, c.blue, 0xFF};
            std::memcpy(&values[v], bytes, sizeof bytes);
        }
        return values;
    }();
    return table;
}

// The image of `picture` as make_image makes it, four bytes a pixel, written to `out`.
void write_rgba_image(const ImageLayout& layout, const FrameView& picture,
                      std::vector<std::uint32_t>& scratch, std::uint8_t* out) {
    const std::size_t row_bytes = static_cast<std::size_t>(layout.width) * 4;
    if (layout.scale == 0) {
        scale_picture(layout.x_spans, layout.y_spans, picture, scratch);
        for (std::uint32_t rgb : scratch) {
            const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(rgb >> 16),
                                           static_cast<std::uint8_t>(rgb >> 8),
                                           static_cast<std::uint8_t>(rgb), 0xFF};
            std::memcpy(out, bytes, sizeof bytes);
            out += 4;
        }
        return;
    }
    const auto& rgba = rgba_of_colour();
    const int s = layout.scale;
    scratch.resize(static_cast<std::size_t>(layout.width));
    for (int y = 0; y < picture.height; ++y) {
        const std::uint16_t* row = picture.row(y);
        std::uint32_t* pixel = scratch.data();
        for (int x = 0; x < picture.width; ++x) {
            pixel = std::fill_n(pixel, s, rgba[row[x] & 0x7FFFu]);
        }
        for (int copy = 0; copy < s; ++copy) {
            std::memcpy(out, scratch.data(), row_bytes);
            out += row_bytes;
        }
    }
}

} // namespace

std::optional<ImagePresenter::Clock::time_point> ImagePresenter::answer_due() const {
    if (!awaiting_answer_) {
        return std::nullopt;
    }
    return asked_at_ + kAnswerWait;
}

void ImagePresenter::take_answer(bool ok) {
    if (!awaiting_answer_) {
        return; // an answer to nothing of ours
    }
    awaiting_answer_ = false;
    if (transport_ == Transport::asking) {
        transport_ = ok ? Transport::file : Transport::stream;
        if (!ok) {
            file_.remove();
        }
    } else if (transport_ == Transport::file && !ok) {
        fall_back_to_stream();
    }
}

void ImagePresenter::fall_back_to_stream() {
    transport_ = Transport::stream;
    file_.remove();
    shown_ = false; // what the terminal shows is not known: everything again
}

// With kitty: the question whether a file will do comes first, and a frame through the file
// waits for the answer to the one before.
bool ImagePresenter::ready_to_send(Clock::time_point now, std::string& out) {
    if (graphics_ != Graphics::kitty) {
        return true;
    }
    if (awaiting_answer_) {
        if (now < asked_at_ + kAnswerWait) {
            return false;
        }
        awaiting_answer_ = false;
        fall_back_to_stream();
    }
    if (transport_ == Transport::untried) {
        if (!file_.make(4)) {
            transport_ = Transport::stream;
            return true;
        }
        const std::uint8_t pixel[4] = {0, 0, 0, 0xFF};
        std::memcpy(file_.data(), pixel, sizeof pixel);
        out += kitty_file_query(file_.path());
        transport_ = Transport::asking;
        awaiting_answer_ = true;
        asked_at_ = now;
        return false;
    }
    return true;
}

// Only kitty needs a command here; sixel pixels go when the cells are cleared or overwritten.
void ImagePresenter::remove(std::string& out) {
    if (shown_ && graphics_ == Graphics::kitty) {
        out += kitty_delete_image();
    }
    shown_ = false;
}

bool ImagePresenter::present(const ImageLayout& layout, int cell_height, const FrameView& screen,
                             Clock::time_point now, std::string& out) {
    if (!ready_to_send(now, out)) {
        return false;
    }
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
        return true; // no generation since the last frame: nothing to send
    }
    if (everything) {
        remove(out);
        out += "\x1b[0m\x1b[2J";
        layout_ = layout;
        cell_height_ = cell_height;
        shown_image_.clear();
    }
    shown_ = true;
    if (graphics_ == Graphics::kitty) {
        present_kitty(layout, now, out);
        return true;
    }
    make_image(layout, screen_.view(), image_);
    present_sixel_bands(layout, cell_height, everything, out);
    return true;
}

void ImagePresenter::present_kitty(const ImageLayout& layout, Clock::time_point now,
                                   std::string& out) {
    append_cursor(layout.row, layout.column, out);
    if (transport_ == Transport::file) {
        if (file_.make(static_cast<std::size_t>(layout.width) * layout.height * 4)) {
            write_rgba_image(layout, screen_.view(), image_, file_.data());
            encode_kitty_file_image(file_.path(), layout.width, layout.height, layout.x_offset,
                                    layout.y_offset, out);
            awaiting_answer_ = true;
            asked_at_ = now;
            return;
        }
        transport_ = Transport::stream; // no room for the file: the stream from now on
        file_.remove();
    }
    make_image(layout, screen_.view(), image_);
    rgb_.resize(image_.size() * 3);
    std::uint8_t* byte = rgb_.data();
    for (const std::uint32_t rgb : image_) {
        *byte++ = static_cast<std::uint8_t>(rgb >> 16);
        *byte++ = static_cast<std::uint8_t>(rgb >> 8);
        *byte++ = static_cast<std::uint8_t>(rgb);
    }
    encode_kitty_image(rgb_, layout.width, layout.height, layout.x_offset, layout.y_offset, out);
}

// One image per cell row of the picture: each starts at a cell, and one that did not change
// is not sent again.
void ImagePresenter::present_sixel_bands(const ImageLayout& layout, int cell_height,
                                         bool everything, std::string& out) {
    // The size test keeps the comparison below inside shown_image_.
    const bool compare = !everything && shown_image_.size() == image_.size();
    for (int top = 0, band = 0; top < layout.height; top += cell_height, ++band) {
        // The last band may be lower than a cell: an image 450 high in cells of 20 makes 22 full
        // bands and one of 10 rows.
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
                           colour_registers_, out);
    }
    // Swapping keeps both buffers allocated and avoids a copy.
    shown_image_.swap(image_); // the next make_image writes every pixel of image_ again
}

} // namespace ca32k
