/*
 * Copies the framebuffer row by row into one packed buffer, asking framebuffer_row for each row.
 */
#include "platform/screen_copy.h"

#include "platform/graphics.h"

#include <cstring>

namespace ca32k {

void copy_screen(int width, int height, std::vector<std::uint16_t>& into) {
    const std::size_t row_pixels = static_cast<std::size_t>(width);
    // A buffer already this size is reused without allocating, and every pixel is then
    // overwritten.
    into.resize(row_pixels * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        std::memcpy(&into[static_cast<std::size_t>(y) * row_pixels], framebuffer_row(y),
                    row_pixels * sizeof(std::uint16_t));
    }
}

} // namespace ca32k
