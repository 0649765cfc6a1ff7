#include "png_picture.h"

#include <png.h>

#include <vector>

namespace ca32k::testing {

std::optional<Picture> read_png_picture(const std::string& path) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&png, path.c_str()) == 0) {
        return std::nullopt;
    }
    png.format = PNG_FORMAT_RGB;
    std::vector<png_byte> rgb(PNG_IMAGE_SIZE(png));
    const bool read = png_image_finish_read(&png, nullptr, rgb.data(), 0, nullptr) != 0;
    png_image_free(&png);
    if (!read) {
        return std::nullopt;
    }
    Picture picture{static_cast<int>(png.width), static_cast<int>(png.height), {}};
    picture.pixels.reserve(rgb.size() / 3);
    for (std::size_t i = 0; i + 2 < rgb.size(); i += 3) {
        picture.pixels.push_back({rgb[i], rgb[i + 1], rgb[i + 2]});
    }
    return picture;
}

} // namespace ca32k::testing
