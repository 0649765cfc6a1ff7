// The line ca32k writes on standard error for F9 and at its end, "PROGRAM: to recreate
// generation N: ca32k-render ...", found in a program's output; and the picture its command
// makes, run through the shell as a user pastes it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ca32k::testing {

struct RecipeLine {
    std::uint64_t generation = 0;
    std::string command; // from "ca32k-render" to the line's end
};

// Every such line in `output`, in order (a line's end may be \r\n, as on a terminal).
std::vector<RecipeLine> recipe_lines(const std::string& output);

struct RgbPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb; // row by row from the top
    std::array<std::uint8_t, 3> at(int x, int y) const {
        const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
        return {rgb[i], rgb[i + 1], rgb[i + 2]};
    }
};

// Runs the command with /bin/sh in `directory`, with `render_binary`'s folder first on PATH,
// and reads the PNG file its --png names (read_png_rgb); nullopt, with `error` saying why, when the
// command fails or the file cannot be read.
std::optional<RgbPicture> recreate(const RecipeLine& line, const std::string& render_binary,
                                   const std::string& directory, std::string& error);

// A PNG file's pixels as 8-bit RGB; nullopt when it cannot be read as a PNG.
std::optional<RgbPicture> read_png_rgb(const std::string& path);

} // namespace ca32k::testing
