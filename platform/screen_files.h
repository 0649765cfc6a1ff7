// Reading the screen, and writing it to a file: raw little-endian 16-bit colour values, or an 8-bit
// RGB PNG.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ca32k {

struct Screen {
    int width = 0;
    int height = 0;
    const std::vector<std::uint16_t>* pixels = nullptr; // row by row from the top
};

// A 5-bit channel widened to 8 bits: (v << 3) | (v >> 2).
constexpr std::uint8_t widen_channel(int v) {
    return static_cast<std::uint8_t>(((v & 31) << 3) | ((v & 31) >> 2));
}

// The screen of the current mode as it stands, row by row from the top.
void read_screen(int& width, int& height, std::vector<std::uint16_t>& pixels);

// The bytes of each file, in memory.
std::vector<unsigned char> raw_screen_bytes(const Screen& screen);
// Returns false and sets `error` when libpng fails (out of memory).
bool encode_png_screen(const Screen& screen, std::vector<unsigned char>& bytes, std::string& error);

// Each returns false and sets `error` to the path and the system's reason when the file cannot
// be written.
bool write_raw_screen(const std::string& path, const Screen& screen, std::string& error);
bool write_png_screen(const std::string& path, const Screen& screen, std::string& error);

} // namespace ca32k
