/*
 * Lets the xwd program write a window's picture to a file and decodes that file into 8-bit red,
 * green and blue. parse_xwd checks the sizes in the header against the bytes at hand before it
 * reads a pixel, and the pixel loop relies on that. The remaining functions judge a finished
 * Picture and treat Rgb{} as black.
 */
#include "support/xwd_screenshot.h"

#include "support/child_process.h"
#include "support/read_file.h"

#include <bit>
#include <cstdio>

namespace ca32k::testing {

namespace {

// 100 bytes. A shorter input is turned down first, which keeps the word indices used below in
// range.
constexpr std::size_t kHeaderWords = 25; // the fixed part of the header, big-endian
constexpr std::size_t kColourEntrySize = 12;
constexpr int kZPixmap = 2;

std::uint32_t big_endian_word(const std::string& bytes, std::size_t index) {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
        // The cast stops sign extension: a byte of 0x80 or more could otherwise set all the higher
        // bits of the word.
        value = (value << 8) | static_cast<unsigned char>(bytes[index * 4 + i]);
    }
    return value;
}

// countr_zero(0) is 32, and shifting a 32-bit value that far is undefined; an empty mask therefore
// shifts by 0 and yields 0.
int shift_of(std::uint32_t mask) {
    return mask == 0 ? 0 : std::countr_zero(mask);
}

// Scales to 8 bits by shifting. Mask 0xFF00 turns 0xAB00 into 0xAB; a five-bit mask turns 31 into
// 248, not 255.
std::uint8_t channel(std::uint32_t pixel, std::uint32_t mask) {
    const std::uint32_t value = (pixel & mask) >> shift_of(mask);
    const int bits = std::popcount(mask);
    return static_cast<std::uint8_t>(bits >= 8 ? value >> (bits - 8) : value << (8 - bits));
}

} // namespace

std::optional<Picture> parse_xwd(const std::string& bytes) {
    if (bytes.size() < kHeaderWords * 4) {
        return std::nullopt;
    }
    auto word = [&](std::size_t index) { return big_endian_word(bytes, index); };
    const std::uint32_t header_size = word(0);
    const std::uint32_t format = word(2);
    const auto width = static_cast<int>(word(4));
    const auto height = static_cast<int>(word(5));
    const std::uint32_t byte_order = word(7); // 0: least significant byte first
    const std::uint32_t bits_per_pixel = word(11);
    const std::uint32_t bytes_per_line = word(12);
    const std::uint32_t red_mask = word(14);
    const std::uint32_t green_mask = word(15);
    const std::uint32_t blue_mask = word(16);
    const std::uint32_t colours = word(19);
    // The colour table lies between header and pixels even if the pixels do not use it: a 108-byte
    // header with 256 entries puts them at 108 + 3072 = 3180.
    const std::size_t start = header_size + colours * kColourEntrySize;
    // A window's pixels take 32 bits; the root window's may be packed in 24.
    const std::size_t pixel_bytes = bits_per_pixel / 8;
    // Lines may be padded, so bytes_per_line may exceed the pixels' own bytes but not fall short
    // of them. A width or height above the int range turns negative and is refused here.
    if (format != kZPixmap || (bits_per_pixel != 32 && bits_per_pixel != 24) || width <= 0 ||
        height <= 0 || bytes_per_line < pixel_bytes * static_cast<std::size_t>(width) ||
        bytes.size() < start + static_cast<std::size_t>(bytes_per_line) * height) {
        return std::nullopt;
    }
    Picture picture{width, height, {}};
    picture.pixels.reserve(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::size_t at =
                start + static_cast<std::size_t>(y) * bytes_per_line + x * pixel_bytes;
            std::uint32_t pixel = 0;
            for (std::size_t i = 0; i < pixel_bytes; ++i) {
                const auto byte =
                    static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i]));
                // Bytes 11 22 33 become 0x332211 with the least significant first, else 0x112233.
                pixel |= byte_order == 0 ? byte << (8 * i) : byte << (8 * (pixel_bytes - 1 - i));
            }
            picture.pixels.push_back(
                {channel(pixel, red_mask), channel(pixel, green_mask), channel(pixel, blue_mask)});
        }
    }
    return picture;
}

std::optional<Picture> xwd_screenshot(const std::string& display, unsigned long window,
                                      const std::string& work_directory) {
    char id[32];
    std::snprintf(id, sizeof id, "0x%lx", window);
    const std::string path = work_directory + "/shot.xwd";
    // Removes an earlier shot, so that it cannot be taken for this one.
    std::remove(path.c_str());
    ChildOptions options;
    options.command = {"xwd", "-silent", "-display", display, "-id", id, "-out", path};
    options.output_path = work_directory + "/xwd.log";
    ChildProcess xwd(options);
    const std::optional<int> code = xwd.wait_for_exit(std::chrono::seconds(20));
    if (!code || *code != 0) {
        return std::nullopt;
    }
    return parse_xwd(read_file(path));
}

// Compares with both mirror images; the middle line of an odd size meets itself. An empty picture
// passes.
bool four_fold_symmetric(const Picture& picture) {
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            const Rgb& pixel = picture.at(x, y);
            if (!(pixel == picture.at(picture.width - 1 - x, y)) ||
                !(pixel == picture.at(x, picture.height - 1 - y))) {
                return false;
            }
        }
    }
    return true;
}

double lit_share(const Picture& picture) {
    std::size_t lit = 0;
    for (const Rgb& pixel : picture.pixels) {
        lit += pixel == Rgb{} ? 0 : 1;
    }
    // An empty picture has a share of 0 instead of a division by zero.
    return picture.pixels.empty() ? 0.0 : static_cast<double>(lit) / picture.pixels.size();
}

// Black is grey too, so an all-black picture passes; lit_share tells the two apart.
bool all_grey(const Picture& picture) {
    for (const Rgb& pixel : picture.pixels) {
        if (pixel.r != pixel.g || pixel.g != pixel.b) {
            return false;
        }
    }
    return true;
}

bool lit_only_within(const Picture& picture, int x0, int y0, int width, int height) {
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            // The far edges are outside: x0 = 10 with width 5 covers columns 10 to 14.
            const bool inside = x >= x0 && x < x0 + width && y >= y0 && y < y0 + height;
            if (!inside && !(picture.at(x, y) == Rgb{})) {
                return false;
            }
        }
    }
    return true;
}

} // namespace ca32k::testing
