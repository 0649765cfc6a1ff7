#include "platform/terminal/sixel_encoder.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <string_view>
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

// One colour's sixels along a band: (column, bits) in column order.
struct ColumnBits {
    int column;
    int bits;
};

// What an image's encoding needs, kept from image to image on the thread (the terminal's) so
// that no frame pays for it again: the register of each colour key (kNone for every key between
// two images), a band's sixels by column and by register, the text before it goes out.
struct Workspace {
    std::vector<int> register_of = std::vector<int>(kColours, kNone);
    std::vector<std::uint32_t> colours; // by register
    std::vector<int> keys;              // by register: the key it stands for
    // A band's sixels, each register's in a list in column order: its first and last, and for
    // each sixel the next of its register (kNone at the end); the registers in the band, in the
    // order they first appear.
    std::vector<ColumnBits> items;
    std::vector<int> next;
    std::vector<int> first_item; // by register, kNone when not in the band
    std::vector<int> last_item;
    std::vector<int> in_band;
    std::vector<std::uint16_t> pixel_registers; // the image's pixels' registers, row by row
    std::vector<char> text;
};

void forget_registers(Workspace& w) {
    for (const int key : w.keys) {
        w.register_of[static_cast<std::size_t>(key)] = kNone;
    }
    w.colours.clear();
    w.keys.clear();
}

// Registers for the image's colours, dropping low bits until they fit, and each pixel's.
void make_palette(const std::uint32_t* pixels, int width, int height, std::ptrdiff_t stride,
                  int registers, Workspace& w) {
    w.pixel_registers.resize(static_cast<std::size_t>(width) * height);
    int shift = 0;
    for (; shift <= 5; ++shift) {
        forget_registers(w);
        bool fits = true;
        for (int y = 0; y < height && fits; ++y) {
            const std::uint32_t* row = pixels + y * stride;
            std::uint16_t* regs = w.pixel_registers.data() + static_cast<std::size_t>(y) * width;
            for (int x = 0; x < width; ++x) {
                const int key = colour_key(row[x], shift);
                int& reg = w.register_of[static_cast<std::size_t>(key)];
                if (reg == kNone) {
                    if (static_cast<int>(w.colours.size()) == registers) {
                        fits = false;
                        break;
                    }
                    reg = static_cast<int>(w.colours.size());
                    w.colours.push_back(row[x]);
                    w.keys.push_back(key);
                }
                regs[x] = static_cast<std::uint16_t>(reg);
            }
        }
        if (fits) {
            break;
        }
    }
}

// Writes into room made beforehand for the worst case: no test per byte.
struct TextWriter {
    char* end;

    void put(char c) { *end++ = c; }
    void text(std::string_view s) {
        std::memcpy(end, s.data(), s.size());
        end += s.size();
    }
    void number(int n) { end = std::to_chars(end, end + 12, n).ptr; }
    void run(char sixel, int count) {
        if (count >= kShortestRun) {
            put('!');
            number(count);
            put(sixel);
            return;
        }
        for (int i = 0; i < count; ++i) {
            put(sixel);
        }
    }
};

// One colour's sixels along a band (its list from `item` on), each run of the same sixel, gaps
// included, as one.
void write_colour_row(const Workspace& w, int item, TextWriter& out) {
    int column = 0;
    char run_sixel = 0;
    int run = 0;
    const auto put = [&](char sixel, int length) {
        if (sixel == run_sixel) {
            run += length;
            return;
        }
        if (run > 0) {
            out.run(run_sixel, run);
        }
        run_sixel = sixel;
        run = length;
    };
    for (; item != kNone; item = w.next[static_cast<std::size_t>(item)]) {
        const ColumnBits& sixel = w.items[static_cast<std::size_t>(item)];
        if (sixel.column > column) {
            put(kNoBits, sixel.column - column);
        }
        put(static_cast<char>(kNoBits + sixel.bits), 1);
        column = sixel.column + 1;
    }
    if (run > 0) {
        out.run(run_sixel, run);
    }
}

// A band of six rows (fewer at the bottom): each register's sixels along it, in one pass over
// its pixels, then each register's row of them.
void write_band(const std::uint16_t* registers, int width, int rows, Workspace& w,
                TextWriter& text) {
    w.first_item.resize(w.colours.size(), kNone);
    w.last_item.resize(w.colours.size(), kNone);
    w.items.clear();
    w.next.clear();
    w.in_band.clear();
    for (int x = 0; x < width; ++x) {
        for (int k = 0; k < rows; ++k) {
            const std::size_t reg = registers[static_cast<std::size_t>(k) * width + x];
            const int last = w.last_item[reg];
            if (last != kNone && w.items[static_cast<std::size_t>(last)].column == x) {
                w.items[static_cast<std::size_t>(last)].bits |= 1 << k;
                continue;
            }
            const int item = static_cast<int>(w.items.size());
            w.items.push_back({x, 1 << k});
            w.next.push_back(kNone);
            if (last == kNone) {
                w.first_item[reg] = item;
                w.in_band.push_back(static_cast<int>(reg));
            } else {
                w.next[static_cast<std::size_t>(last)] = item;
            }
            w.last_item[reg] = item;
        }
    }
    bool first_colour = true;
    for (const int reg : w.in_band) {
        if (!first_colour) {
            text.put('$'); // back to the band's first column
        }
        first_colour = false;
        text.put('#');
        text.number(reg);
        write_colour_row(w, w.first_item[static_cast<std::size_t>(reg)], text);
        w.first_item[static_cast<std::size_t>(reg)] = kNone;
        w.last_item[static_cast<std::size_t>(reg)] = kNone;
    }
}

} // namespace

void encode_sixel_image(const std::uint32_t* pixels, int width, int height, std::ptrdiff_t stride,
                        int registers, std::string& out) {
    if (width <= 0 || height <= 0) {
        return;
    }
    thread_local Workspace w;
    make_palette(pixels, width, height, stride, std::max(registers, 1), w);
    const std::size_t colours = w.colours.size();
    // The most a band can take (each sixel after a gap, in a colour of its own: "!nnnnn?" and
    // the sixel; each colour's "$#nnnnn"), and the most the colours' definitions can.
    const std::size_t longest_band =
        static_cast<std::size_t>(width) * kSixelRows * 16 + colours * 16 + 16;
    w.text.resize(std::max(longest_band, 64 + colours * 32));
    TextWriter text{w.text.data()};
    const auto flush = [&] {
        out.append(w.text.data(), text.end);
        text.end = w.text.data();
    };
    // P2=1: pixels no sixel paints stay as they are; "1;1: square pixels, then the size.
    text.text("\x1bP0;1;0q\"1;1;");
    text.number(width);
    text.put(';');
    text.number(height);
    for (std::size_t reg = 0; reg < colours; ++reg) {
        const std::uint32_t rgb = w.colours[reg];
        text.put('#');
        text.number(static_cast<int>(reg));
        text.text(";2;");
        text.number(sixel_percent(static_cast<int>(rgb >> 16)));
        text.put(';');
        text.number(sixel_percent(static_cast<int>((rgb >> 8) & 0xFF)));
        text.put(';');
        text.number(sixel_percent(static_cast<int>(rgb & 0xFF)));
    }
    flush();
    for (int top = 0; top < height; top += kSixelRows) {
        write_band(w.pixel_registers.data() + static_cast<std::size_t>(top) * width, width,
                   std::min(kSixelRows, height - top), w, text);
        if (top + kSixelRows < height) {
            text.put('-'); // the next band
        }
        flush();
    }
    out += "\x1b\\";
    forget_registers(w); // every key unregistered for the next image
}

} // namespace ca32k
