// The kitty graphics protocol's commands for the picture: its pixels sent in the terminal's own
// stream (zlib-compressed, in base64, in chunks) as one image that replaces the one before, shown
// at the cursor at its own size, and deleted when graphics mode ends.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ca32k {

// Appends the commands that send `rgb` (width x height pixels, three bytes each, row by row) as
// the picture and show it at the cursor, moved right and down by the offsets (in pixels, less
// than a cell), without moving the cursor. The terminal sends no answer to them.
void encode_kitty_image(const std::vector<std::uint8_t>& rgb, int width, int height, int x_offset,
                        int y_offset, std::string& out);

// Deletes the picture and frees its pixels in the terminal.
std::string_view kitty_delete_image();

// Base64 of the bytes, with padding (RFC 4648).
void append_base64(const std::uint8_t* bytes, std::size_t size, std::string& out);

} // namespace ca32k
