#include "platform/sdl/nearest_picture.h"

#include "platform/kit/rgb888.h"

#include <algorithm>
#include <cstring>

namespace ca32k {

namespace {

// The screen's row or column whose span holds the centre of the place's `index`th, of `shown`
// for `size` of the screen's.
int source_of(int index, int shown, int size) {
    return static_cast<int>((2 * std::int64_t{index} + 1) * size / (2 * std::int64_t{shown}));
}

// Widened in a loop of its own, which the compiler turns into vector code (see CMakeLists.txt).
void widen_row(const std::uint16_t* row, int count, std::uint32_t* out) {
    for (int x = 0; x < count; ++x) {
        out[x] = rgb888(row[x]);
    }
}

} // namespace

void NearestPicture::set_place(int width, int height, const ScreenPlace& place) {
    width_ = width;
    height_ = height;
    place_ = place;
    columns_.resize(static_cast<std::size_t>(std::max(place.width, 0)));
    for (int x = 0; x < place.width; ++x) {
        columns_[static_cast<std::size_t>(x)] = source_of(x, place.width, width);
    }
    row_.resize(static_cast<std::size_t>(width));
}

void NearestPicture::draw(const FrameView& screen, void* pixels, std::ptrdiff_t pitch) {
    auto* base = static_cast<unsigned char*>(pixels);
    const auto out_row = [&](int y) {
        return reinterpret_cast<std::uint32_t*>(base + (place_.y + y) * pitch) + place_.x;
    };
    const std::size_t row_bytes = static_cast<std::size_t>(place_.width) * sizeof(std::uint32_t);
    int drawn = -1; // the screen row the last output row shows
    for (int y = 0; y < place_.height; ++y) {
        std::uint32_t* out = out_row(y);
        const int source = source_of(y, place_.height, height_);
        if (source == drawn) {
            std::memcpy(out, out_row(y - 1), row_bytes);
            continue;
        }
        drawn = source;
        if (place_.width == width_) {
            widen_row(screen.row(source), width_, out);
            continue;
        }
        widen_row(screen.row(source), width_, row_.data());
        for (int x = 0; x < place_.width; ++x) {
            out[x] = row_[static_cast<std::size_t>(columns_[static_cast<std::size_t>(x)])];
        }
    }
}

} // namespace ca32k
