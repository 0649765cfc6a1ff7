// A window's picture as xwd takes it from the X server, and the properties the end-to-end
// tests look for in it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ca32k::testing {

struct Rgb {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    bool operator==(const Rgb&) const = default;
};

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<Rgb> pixels; // row by row from the top

    const Rgb& at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
    bool operator==(const Picture&) const = default;
};

// Runs xwd on the window; nullopt when it fails or its output cannot be read.
std::optional<Picture> xwd_screenshot(const std::string& display, unsigned long window,
                                      const std::string& work_directory);

// Parses an XWD file of a TrueColor window with 32 bits per pixel (24 for a root window).
std::optional<Picture> parse_xwd(const std::string& bytes);

// Equal to its mirror images about both centre lines.
bool four_fold_symmetric(const Picture& picture);
// The share of pixels that are not black.
double lit_share(const Picture& picture);
// Red, green and blue equal in every pixel.
bool all_grey(const Picture& picture);
// Whether every lit pixel lies in the rectangle.
bool lit_only_within(const Picture& picture, int x, int y, int width, int height);

} // namespace ca32k::testing
