// The kitty graphics protocol's commands for the picture: one image that replaces the one before,
// shown at the cursor at its own size, and deleted when graphics mode ends. Its pixels go in the
// terminal's own stream (zlib-compressed, in base64, in chunks), or, where the terminal runs on
// the same machine, in a file it reads them from.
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

// Appends the command that shows the picture from the file at `path` (width x height pixels,
// four bytes each, red, green, blue and an opaque alpha, row by row), as encode_kitty_image
// places it. The terminal answers it (OK once it has read the file, or an error).
void encode_kitty_file_image(const std::string& path, int width, int height, int x_offset,
                             int y_offset, std::string& out);

// A query whether the terminal can read an image of one pixel (as encode_kitty_file_image has
// them) from the file at `path`: it answers OK or an error, and shows nothing.
std::string kitty_file_query(const std::string& path);

// Deletes the picture and frees its pixels in the terminal.
std::string_view kitty_delete_image();

// Base64 of the bytes, with padding (RFC 4648).
void append_base64(const std::uint8_t* bytes, std::size_t size, std::string& out);

} // namespace ca32k
