/*
 * Regroups the flat colour bytes of a decoded PNG into the pixel list of a Picture, keeping their
 * order.
 */
#include "png_picture.h"

#include "support/recipe_command.h"

namespace ca32k::testing {

std::optional<Picture> read_png_picture(const std::string& path) {
    const std::optional<RgbPicture> png = read_png_rgb(path);
    if (!png) {
        return std::nullopt;
    }
    const std::vector<std::uint8_t>& rgb = png->rgb;
    Picture picture{png->width, png->height, {}};
    picture.pixels.reserve(rgb.size() / 3);
    // Stops before an incomplete last triple: 7 bytes would give 2 pixels.
    for (std::size_t i = 0; i + 2 < rgb.size(); i += 3) {
        picture.pixels.push_back({rgb[i], rgb[i + 1], rgb[i + 2]});
    }
    return picture;
}

} // namespace ca32k::testing
