#include "platform/terminal/sixel_encoder.h"

#include <algorithm>
#include <array>
#include <vector>

namespace ca32k {

namespace {

constexpr int kSixelRows = 6;
constexpr char kNoBits = '?';   // a sixel of no pixels; '?' + bits for the others
constexpr int kShortestRun = 4; // "!n" and the sixel pay off from runs of four
constexpr int kColours = 1 << 15;
constexpr int kNone = -1;

// A pixel as 15 bits (the screen's colours are 5 bits a channel widened to 8), with `shift` low
// bits of each channel dropped.
int colour_key(std::uint32_t rgb, int shift) {
    const int r = static_cast<int>((rgb >> 19) & 31) >> shift;
    const int g = static_cast<int>((rgb >> 11) & 31) >> shift;
    const int b = static_cast<int>((rgb >> 3) & 31) >> shift;
    return r << 10 | g << 5 | b;
}

struct Palette {
    std::vector<int> register_of = std::vector<int>(kColours, kNone); // by colour key
    std::vector<std::uint32_t> colours;                               // by register
    int shift = 0;
};

// Registers for the image's colours, dropping low bits until they fit.
Palette make_palette(const std::uint32_t* pixels, int width, int height, std::ptrdiff_t stride,
                     int registers) {
    Palette palette;
    for (palette.shift = 0; palette.shift <= 5; ++palette.shift) {
        for (const std::uint32_t rgb : palette.colours) {
            palette.register_of[static_cast<std::size_t>(colour_key(rgb, palette.shift - 1))] =
                kNone;
        }
        palette.colours.clear();
        bool fits = true;
        for (int y = 0; y < height && fits; ++y) {
            for (int x = 0; x < width; ++x) {
                const std::uint32_t rgb = pixels[y * stride + x];
                int& reg =
                    palette.register_of[static_cast<std::size_t>(colour_key(rgb, palette.shift))];
                if (reg != kNone) {
                    continue;
                }
                if (static_cast<int>(palette.colours.size()) == registers) {
                    fits = false;
                    break;
                }
                reg = static_cast<int>(palette.colours.size());
                palette.colours.push_back(rgb);
            }
        }
        if (fits) {
            break;
        }
    }
    return palette;
}

void append_number(int n, std::string& out) {
    out += std::to_string(n);
}

void append_run(char sixel, int count, std::string& out) {
    if (count >= kShortestRun) {
        out += '!';
        append_number(count, out);
        out += sixel;
    } else {
        out.append(static_cast<std::size_t>(count), sixel);
    }
}

// One colour's sixels along a band: (column, bits) in column order.
struct ColumnBits {
    int column;
    int bits;
};

void append_colour_row(const std::vector<ColumnBits>& items, std::size_t from, std::size_t to,
                       std::string& out) {
    int column = 0;
    char run_sixel = 0;
    int run = 0;
    const auto put = [&](char sixel, int count) {
        if (sixel == run_sixel) {
            run += count;
            return;
        }
        if (run > 0) {
            append_run(run_sixel, run, out);
        }
        run_sixel = sixel;
        run = count;
    };
    for (std::size_t i = from; i < to; ++i) {
        if (items[i].column > column) {
            put(kNoBits, items[i].column - column);
        }
        put(static_cast<char>(kNoBits + items[i].bits), 1);
        column = items[i].column + 1;
    }
    if (run > 0) {
        append_run(run_sixel, run, out);
    }
}

} // namespace

void encode_sixel_image(const std::uint32_t* pixels, int width, int height, std::ptrdiff_t stride,
                        int registers, std::string& out) {
    encode_sixel_image(pixels, width, height, stride, registers, exact_levels(), out);
}

void encode_sixel_image(const std::uint32_t* pixels, int width, int height, std::ptrdiff_t stride,
                        int registers, const ChannelLevels& levels, std::string& out) {
    if (width <= 0 || height <= 0) {
        return;
    }
    const Palette palette = make_palette(pixels, width, height, stride, std::max(registers, 1));
    // P2=1: pixels no sixel paints stay as they are; "1;1: square pixels, then the size.
    out += "\x1bP0;1;0q\"1;1;";
    append_number(width, out);
    out += ';';
    append_number(height, out);
    for (std::size_t reg = 0; reg < palette.colours.size(); ++reg) {
        const std::uint32_t rgb = rgb_at_levels(levels, palette.colours[reg]);
        out += '#';
        append_number(static_cast<int>(reg), out);
        out += ";2;";
        append_number(sixel_percent(static_cast<int>(rgb >> 16)), out);
        out += ';';
        append_number(sixel_percent(static_cast<int>((rgb >> 8) & 0xFF)), out);
        out += ';';
        append_number(sixel_percent(static_cast<int>(rgb & 0xFF)), out);
    }
    const std::size_t colours = palette.colours.size();
    std::vector<ColumnBits> items;
    std::vector<ColumnBits> sorted;
    std::vector<int> register_of_item;
    std::vector<std::size_t> starts(colours + 1);
    for (int top = 0; top < height; top += kSixelRows) {
        const int rows = std::min(kSixelRows, height - top);
        items.clear();
        register_of_item.clear();
        for (int x = 0; x < width; ++x) {
            std::array<int, kSixelRows> regs{};
            std::array<int, kSixelRows> bits{};
            int found = 0;
            for (int k = 0; k < rows; ++k) {
                const std::uint32_t rgb = pixels[(top + k) * stride + x];
                const int reg =
                    palette.register_of[static_cast<std::size_t>(colour_key(rgb, palette.shift))];
                int i = 0;
                while (i < found && regs[static_cast<std::size_t>(i)] != reg) {
                    ++i;
                }
                if (i == found) {
                    regs[static_cast<std::size_t>(found)] = reg;
                    bits[static_cast<std::size_t>(found)] = 0;
                    ++found;
                }
                bits[static_cast<std::size_t>(i)] |= 1 << k;
            }
            for (int i = 0; i < found; ++i) {
                items.push_back({x, bits[static_cast<std::size_t>(i)]});
                register_of_item.push_back(regs[static_cast<std::size_t>(i)]);
            }
        }
        // By register, each register's items still in column order.
        std::fill(starts.begin(), starts.end(), 0);
        for (const int reg : register_of_item) {
            ++starts[static_cast<std::size_t>(reg) + 1];
        }
        for (std::size_t r = 0; r < colours; ++r) {
            starts[r + 1] += starts[r];
        }
        sorted.resize(items.size());
        std::vector<std::size_t> next(starts.begin(), starts.end() - 1);
        for (std::size_t i = 0; i < items.size(); ++i) {
            sorted[next[static_cast<std::size_t>(register_of_item[i])]++] = items[i];
        }
        bool first_colour = true;
        for (std::size_t r = 0; r < colours; ++r) {
            if (starts[r] == starts[r + 1]) {
                continue;
            }
            if (!first_colour) {
                out += '$'; // back to the band's first column
            }
            first_colour = false;
            out += '#';
            append_number(static_cast<int>(r), out);
            append_colour_row(sorted, starts[r], starts[r + 1], out);
        }
        if (top + kSixelRows < height) {
            out += '-'; // the next band
        }
    }
    out += "\x1b\\";
}

} // namespace ca32k
