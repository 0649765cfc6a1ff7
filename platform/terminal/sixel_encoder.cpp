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
constexpr std::int16_t kNone = -1;
// A column's sixel slot that holds none: no register (there are at most kColours) is this.
constexpr std::uint16_t kNoRegister = 0xFFFF;

// A pixel as 15 bits (the screen's colours are 5 bits a channel widened to 8), with `shift` low
// bits of each channel dropped.
int colour_key(std::uint32_t rgb, int shift) {
    const int r = static_cast<int>((rgb >> 19) & 31) >> shift;
    const int g = static_cast<int>((rgb >> 11) & 31) >> shift;
    const int b = static_cast<int>((rgb >> 3) & 31) >> shift;
    return r << 10 | g << 5 | b;
}

// For each channel level, the lowest level that sixel shows as the same percentage at `levels`.
std::array<std::uint8_t, 32> levels_shown_alike(const ChannelLevels& levels) {
    std::array<std::uint8_t, 32> same_as{};
    for (int v = 0; v < 32; ++v) {
        int u = 0;
        while (sixel_percent(levels[static_cast<std::size_t>(u)]) !=
               sixel_percent(levels[static_cast<std::size_t>(v)])) {
            ++u;
        }
        same_as[static_cast<std::size_t>(v)] = static_cast<std::uint8_t>(u);
    }
    return same_as;
}

// "#n", the choice of register n, written as eight bytes at once.
struct Select {
    char text[7];
    std::uint8_t length;
};
static_assert(sizeof(Select) == 8);

Select select_text(int reg) {
    Select select{{'#'}, 0};
    select.length = static_cast<std::uint8_t>(
        std::to_chars(select.text + 1, select.text + sizeof select.text, reg).ptr - select.text);
    return select;
}

// The selects of the registers most images use, made once.
const std::array<Select, 1024>& common_selects() {
    static const std::array<Select, 1024> selects = [] {
        std::array<Select, 1024> made{};
        for (std::size_t reg = 0; reg < made.size(); ++reg) {
            made[reg] = select_text(static_cast<int>(reg));
        }
        return made;
    }();
    return selects;
}

// One colour's pixels in one column of a band: its register and the sixel's bits.
struct Sixel {
    std::uint16_t reg;
    std::uint8_t bits;
};

// What an image's encoding needs, kept from image to image on the thread (the terminal's) so
// that no frame pays for it again: the register of each colour key (kNone for every key between
// two images), the sixels of each column of a band, the text before it goes out.
struct Workspace {
    std::vector<std::int16_t> register_of = std::vector<std::int16_t>(kColours, kNone);
    std::vector<int> keys = std::vector<int>(kColours); // every key given a register
    int key_count = 0;
    std::vector<std::uint32_t> colours = std::vector<std::uint32_t>(kColours); // by register
    int colour_count = 0;
    std::vector<Select> selects;                // by register
    std::vector<std::uint16_t> pixel_registers; // the image's pixels' registers, row by row
    std::vector<Sixel> sixels;                  // kSixelRows slots for each column of a band
    std::vector<std::uint8_t> counts;           // how many of them each column has left
    std::vector<char> text;
};

void forget_registers(Workspace& w) {
    for (int i = 0; i < w.key_count; ++i) {
        w.register_of[static_cast<std::size_t>(w.keys[static_cast<std::size_t>(i)])] = kNone;
    }
    w.key_count = 0;
    w.colour_count = 0;
}

// The pixels' registers, one for each colour key with `shift` (at 0, colours that sixel shows
// alike, `same_as`, share one); false when they need more than `registers`.
bool assign_registers(const std::uint32_t* pixels, int width, int height, std::ptrdiff_t stride,
                      int registers, const std::array<std::uint8_t, 32>* same_as, int shift,
                      Workspace& w) {
    forget_registers(w);
    std::int16_t* const register_of = w.register_of.data();
    int* const keys = w.keys.data();
    std::uint32_t* const colours = w.colours.data();
    int key_count = 0;
    int colour_count = 0;
    // A key seen for the first time: its register, a new one unless it looks like another's.
    const auto new_key = [&](int key, std::uint32_t rgb) -> int {
        int reg = kNone;
        if (same_as != nullptr) {
            const auto& alike = *same_as;
            const int shown = alike[static_cast<std::size_t>(key >> 10)] << 10 |
                              alike[static_cast<std::size_t>(key >> 5 & 31)] << 5 |
                              alike[static_cast<std::size_t>(key & 31)];
            if (shown != key) {
                reg = register_of[shown];
                if (reg == kNone) {
                    if (colour_count == registers) {
                        return kNone;
                    }
                    reg = colour_count++;
                    colours[reg] = rgb;
                    register_of[shown] = static_cast<std::int16_t>(reg);
                    keys[key_count++] = shown;
                }
            }
        }
        if (reg == kNone) {
            if (colour_count == registers) {
                return kNone;
            }
            reg = colour_count++;
            colours[reg] = rgb;
        }
        register_of[key] = static_cast<std::int16_t>(reg);
        keys[key_count++] = key;
        return reg;
    };
    bool fits = true;
    for (int y = 0; y < height && fits; ++y) {
        const std::uint32_t* row = pixels + y * stride;
        std::uint16_t* regs = w.pixel_registers.data() + static_cast<std::size_t>(y) * width;
        for (int x = 0; x < width; ++x) {
            const int key = colour_key(row[x], shift);
            int reg = register_of[key];
            if (reg == kNone) {
                reg = new_key(key, row[x]);
                if (reg == kNone) {
                    fits = false;
                    break;
                }
            }
            regs[x] = static_cast<std::uint16_t>(reg);
        }
    }
    w.key_count = key_count;
    w.colour_count = colour_count;
    return fits;
}

// Registers for the image's colours, dropping low bits until they fit, and each pixel's.
void make_palette(const std::uint32_t* pixels, int width, int height, std::ptrdiff_t stride,
                  int registers, const std::array<std::uint8_t, 32>& same_as, Workspace& w) {
    w.pixel_registers.resize(static_cast<std::size_t>(width) * height);
    bool alike = false;
    for (std::size_t v = 0; v < same_as.size(); ++v) {
        alike = alike || same_as[v] != v;
    }
    for (int shift = 0; shift <= 5; ++shift) {
        if (assign_registers(pixels, width, height, stride, registers,
                             alike && shift == 0 ? &same_as : nullptr, shift, w)) {
            break;
        }
    }
    const std::array<Select, 1024>& common = common_selects();
    w.selects.resize(static_cast<std::size_t>(w.colour_count));
    for (std::size_t reg = 0; reg < w.selects.size(); ++reg) {
        w.selects[reg] = reg < common.size() ? common[reg] : select_text(static_cast<int>(reg));
    }
}

// "00" to "99".
constexpr auto kTwoDigits = [] {
    std::array<char, 200> digits{};
    for (int n = 0; n < 100; ++n) {
        digits[static_cast<std::size_t>(2 * n)] = static_cast<char>('0' + n / 10);
        digits[static_cast<std::size_t>(2 * n + 1)] = static_cast<char>('0' + n % 10);
    }
    return digits;
}();

// Writes into room made beforehand for the worst case: no test per byte.
struct TextWriter {
    char* end;

    void put(char c) { *end++ = c; }
    void text(std::string_view s) {
        std::memcpy(end, s.data(), s.size());
        end += s.size();
    }
    void number(int n) {
        if (n < 10) {
            put(static_cast<char>('0' + n));
        } else if (n < 100) {
            std::memcpy(end, &kTwoDigits[static_cast<std::size_t>(2 * n)], 2);
            end += 2;
        } else if (n < 1000) {
            put(static_cast<char>('0' + n / 100));
            std::memcpy(end, &kTwoDigits[static_cast<std::size_t>(2 * (n % 100))], 2);
            end += 2;
        } else {
            end = std::to_chars(end, end + 12, n).ptr;
        }
    }
    void select(const Select& s) {
        std::memcpy(end, &s, sizeof s);
        end += s.length;
    }
    // `count` (0 or more) of one sixel.
    void run(char sixel, int count) {
        if (count == 1) {
            put(sixel);
        } else if (count >= kShortestRun) {
            put('!');
            number(count);
            put(sixel);
        } else {
            for (int i = 0; i < count; ++i) {
                put(sixel);
            }
        }
    }
};

// A column's sixels, one for each colour among its `rows` pixels (a register each, `stride`
// apart), into its slots; the slots left over hold kNoRegister. Without a branch on the pixels.
int gather_column(const std::uint16_t* registers, std::size_t stride, int rows, Sixel* slots) {
    std::uint16_t regs[kSixelRows];
    std::uint8_t bits[kSixelRows];
    for (int k = 0; k < kSixelRows; ++k) {
        regs[k] = k < rows ? registers[static_cast<std::size_t>(k) * stride] : kNoRegister;
        bits[k] = 0;
    }
    // Each pixel's bit goes to the first row of its colour.
    for (int k = 0; k < rows; ++k) {
        int first = k;
        for (int j = k - 1; j >= 0; --j) {
            first = regs[j] == regs[k] ? j : first;
        }
        bits[first] = static_cast<std::uint8_t>(bits[first] | 1 << k);
    }
    int n = 0;
    for (int k = 0; k < kSixelRows; ++k) {
        slots[k] = {kNoRegister, 0};
    }
    for (int k = 0; k < rows; ++k) {
        slots[n] = {regs[k], bits[k]};
        n += bits[k] != 0 ? 1 : 0;
    }
    if (n < kSixelRows) {
        slots[n] = {kNoRegister, 0}; // the copy of a pixel that joined another's sixel
    }
    return n;
}

// A band of six rows (fewer at the bottom). Its sixels are gathered by column (one for each
// colour a column has), then painted in passes across the band, each pass one sixel of every
// column that has any left, in the colour painted last where the column has it. A pass thus
// paints a pixel after the one before at the cost of a sixel, or of a sixel and a change of
// colour, where a pass of one colour would pay for the gap since its last pixel: in the
// automaton's pictures neighbours seldom share a colour, so that is the shorter. There are at
// most as many passes as rows.
void write_band(const std::uint16_t* registers, int width, int rows, int& current, Workspace& w,
                TextWriter& text) {
    w.sixels.resize(static_cast<std::size_t>(width) * kSixelRows);
    w.counts.resize(static_cast<std::size_t>(width));
    Sixel* const sixels = w.sixels.data();
    std::uint8_t* const counts = w.counts.data();
    const Select* const selects = w.selects.data();
    int left = 0;
    for (int x = 0; x < width; ++x) {
        const int n = gather_column(registers + x, static_cast<std::size_t>(width), rows,
                                    sixels + static_cast<std::size_t>(x) * kSixelRows);
        counts[x] = static_cast<std::uint8_t>(n);
        left += n;
    }
    TextWriter out{text.end};
    int reg = current;
    for (bool first_pass = true; left > 0; first_pass = false) {
        if (!first_pass) {
            out.put('$'); // back to the band's first column
        }
        // The run of one sixel not yet written; a run of gaps at the end of the pass never is.
        char run_sixel = 0;
        int run = 0;
        for (int x = 0; x < width; ++x) {
            const int n = counts[x];
            char sixel = kNoBits;
            if (n != 0) {
                Sixel* column = sixels + static_cast<std::size_t>(x) * kSixelRows;
                int at = 0; // the painted colour's slot, else the first
                for (int i = kSixelRows - 1; i > 0; --i) {
                    at = column[i].reg == reg ? i : at;
                }
                if (column[at].reg != reg) {
                    out.run(run_sixel, run);
                    run = 0;
                    reg = column[0].reg;
                    out.select(selects[reg]);
                }
                sixel = static_cast<char>(kNoBits + column[at].bits);
                column[at] = column[n - 1];
                column[n - 1] = {kNoRegister, 0};
                counts[x] = static_cast<std::uint8_t>(n - 1);
                --left;
            }
            if (sixel == run_sixel) {
                ++run;
            } else {
                out.run(run_sixel, run);
                run_sixel = sixel;
                run = 1;
            }
        }
        if (run_sixel != kNoBits) {
            out.run(run_sixel, run);
        }
    }
    current = reg;
    text.end = out.end;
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
    thread_local Workspace w;
    make_palette(pixels, width, height, stride, std::clamp(registers, 1, kColours),
                 levels_shown_alike(levels), w);
    const auto colours = static_cast<std::size_t>(w.colour_count);
    // The most a band can take (each pass's "$"; each sixel after a gap, "!nnnnn?", in a colour
    // of its own, "#nnnnn" written as eight bytes), and the most the colours' definitions can.
    const std::size_t longest_band = static_cast<std::size_t>(width) * kSixelRows * 24 + 16;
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
        const std::uint32_t rgb = rgb_at_levels(levels, w.colours[reg]);
        text.select(w.selects[reg]);
        text.text(";2;");
        text.number(sixel_percent(static_cast<int>(rgb >> 16)));
        text.put(';');
        text.number(sixel_percent(static_cast<int>((rgb >> 8) & 0xFF)));
        text.put(';');
        text.number(sixel_percent(static_cast<int>(rgb & 0xFF)));
    }
    flush();
    int current = kNone; // a new image's register is the terminal's own
    for (int top = 0; top < height; top += kSixelRows) {
        write_band(w.pixel_registers.data() + static_cast<std::size_t>(top) * width, width,
                   std::min(kSixelRows, height - top), current, w, text);
        if (top + kSixelRows < height) {
            text.put('-'); // the next band
        }
        flush();
    }
    out += "\x1b\\";
    forget_registers(w); // every key unregistered for the next image
}

} // namespace ca32k
