#include "platform/terminal/sixel_encoder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstring>
#include <string_view>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ca32k {

namespace {

constexpr int kSixelRows = 6;
constexpr char kNoBits = '?';   // a sixel of no pixels; '?' + bits for the others
constexpr int kShortestRun = 4; // "!n" and the sixel pay off from runs of four
constexpr int kColours = 1 << 15;
constexpr std::int16_t kNone = -1;
// A column's lane below the image; and no register chosen yet. Neither is a register (there
// are at most kColours).
constexpr std::uint16_t kNoPixel = 0xFFFF;
constexpr std::uint16_t kNoneChosen = 0xFFFE;

// A pixel as 15 bits (the screen's colours are 5 bits a channel widened to 8), with `shift` low
// bits of each channel dropped.
int colour_key(std::uint32_t rgb, int shift) {
    // The top five bits of each byte are kept. The shift shrinks the values but not the fields:
    // with a shift of 2, white's 31 becomes 7 in each, and the key stays below kColours.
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

// The registers of one column of a band of six pixel rows (and two lanes never painted).
struct alignas(16) Column {
    std::uint16_t reg[8];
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
    std::vector<Select> selects;         // by register
    std::vector<Column> columns;         // the image's pixels' registers, a band after another
    std::vector<std::uint8_t> unpainted; // by column of the band being written: its lanes left
    std::vector<char> text;
};

void forget_registers(Workspace& w) {
    for (int i = 0; i < w.key_count; ++i) {
        w.register_of[static_cast<std::size_t>(w.keys[static_cast<std::size_t>(i)])] = kNone;
    }
    w.key_count = 0;
    w.colour_count = 0;
}

// A key seen for the first time: its register, a new one unless it looks like another's
// (`same_as`); kNone when there are no more.
[[gnu::noinline]] int register_new_key(int key, std::uint32_t rgb, int registers,
                                       const std::array<std::uint8_t, 32>* same_as, Workspace& w) {
    std::int16_t* const register_of = w.register_of.data();
    int reg = kNone;
    if (same_as != nullptr) {
        const auto& alike = *same_as;
        const int shown = alike[static_cast<std::size_t>(key >> 10)] << 10 |
                          alike[static_cast<std::size_t>(key >> 5 & 31)] << 5 |
                          alike[static_cast<std::size_t>(key & 31)];
        if (shown != key) {
            reg = register_of[shown];
            if (reg == kNone) {
                if (w.colour_count == registers) {
                    return kNone;
                }
                reg = w.colour_count++;
                w.colours[static_cast<std::size_t>(reg)] = rgb;
                register_of[shown] = static_cast<std::int16_t>(reg);
                w.keys[static_cast<std::size_t>(w.key_count++)] = shown;
            }
        }
    }
    if (reg == kNone) {
        if (w.colour_count == registers) {
            return kNone;
        }
        reg = w.colour_count++;
        w.colours[static_cast<std::size_t>(reg)] = rgb;
    }
    register_of[key] = static_cast<std::int16_t>(reg);
    w.keys[static_cast<std::size_t>(w.key_count++)] = key;
    return reg;
}

// The pixels' registers, one for each colour key with `shift` (at 0, colours that sixel shows
// alike, `same_as`, share one), into the columns of the bands; false when they need more than
// `registers`.
bool assign_registers(const std::uint32_t* pixels, int width, int height, std::ptrdiff_t stride,
                      int registers, const std::array<std::uint8_t, 32>* same_as, int shift,
                      Workspace& w) {
    forget_registers(w);
    const std::int16_t* const register_of = w.register_of.data();
    for (int y = 0; y < height; ++y) {
        const std::uint32_t* row = pixels + y * stride;
        Column* band = w.columns.data() + static_cast<std::size_t>(y / kSixelRows) * width;
        const int lane = y % kSixelRows;
        for (int x = 0; x < width; ++x) {
            const int key = colour_key(row[x], shift);
            int reg = register_of[key];
            if (reg == kNone) [[unlikely]] {
                reg = register_new_key(key, row[x], registers, same_as, w);
                if (reg == kNone) {
                    return false;
                }
            }
            band[x].reg[lane] = static_cast<std::uint16_t>(reg);
        }
    }
    return true;
}

// Registers for the image's colours, dropping low bits until they fit, and each pixel's.
void make_palette(const std::uint32_t* pixels, int width, int height, std::ptrdiff_t stride,
                  int registers, const std::array<std::uint8_t, 32>& same_as, Workspace& w) {
    const std::size_t bands = static_cast<std::size_t>((height + kSixelRows - 1) / kSixelRows);
    w.columns.resize(bands * static_cast<std::size_t>(width));
    Column unpainted{};
    std::fill(std::begin(unpainted.reg), std::end(unpainted.reg), kNoPixel);
    std::fill(w.columns.begin(), w.columns.end(), unpainted); // lanes below the image stay so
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
    for (std::size_t n = 0; n < 100; ++n) {
        digits[2 * n] = static_cast<char>('0' + n / 10);
        digits[2 * n + 1] = static_cast<char>('0' + n % 10);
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
            std::memcpy(end, &kTwoDigits[2 * static_cast<std::size_t>(n)], 2);
            end += 2;
        } else if (n < 1000) {
            put(static_cast<char>('0' + n / 100));
            std::memcpy(end, &kTwoDigits[2 * static_cast<std::size_t>(n % 100)], 2);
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

// How many pixels a sixel's bits paint (std::popcount is a call without the instruction).
constexpr std::array<std::uint8_t, 64> pixels_in_each_sixel() {
    std::array<std::uint8_t, 64> pixels{};
    for (unsigned bits = 0; bits < pixels.size(); ++bits) {
        pixels[bits] = static_cast<std::uint8_t>(std::popcount(bits));
    }
    return pixels;
}
constexpr std::array<std::uint8_t, 64> kPixelsIn = pixels_in_each_sixel();

// A column's lanes in a vector register where there is one: loaded, compared with a register
// in each lane, and the lanes found as a sixel's bits.
#if defined(__SSE2__)
using Lanes = __m128i;
Lanes load(const Column& column) {
    return _mm_load_si128(reinterpret_cast<const __m128i*>(column.reg));
}
Lanes splat(std::uint16_t reg) {
    return _mm_set1_epi16(static_cast<short>(reg));
}
Lanes equal(Lanes lanes, Lanes regs) {
    return _mm_cmpeq_epi16(lanes, regs);
}
unsigned bits_of(Lanes same) {
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(same, same))) & 0x3Fu;
}
#else
using Lanes = Column;
Lanes load(const Column& column) {
    return column;
}
Lanes splat(std::uint16_t reg) {
    Lanes lanes{};
    std::fill(std::begin(lanes.reg), std::end(lanes.reg), reg);
    return lanes;
}
Lanes equal(Lanes lanes, Lanes regs) {
    for (int k = 0; k < 8; ++k) {
        lanes.reg[k] = lanes.reg[k] == regs.reg[k] ? std::uint16_t{0xFFFF} : std::uint16_t{0};
    }
    return lanes;
}
unsigned bits_of(Lanes same) {
    unsigned bits = 0;
    for (int k = 0; k < kSixelRows; ++k) {
        bits |= unsigned{same.reg[k] != 0} << k;
    }
    return bits;
}
#endif

// A band of six rows (fewer at the bottom), painted in passes across it, each pass one colour
// of every column that has pixels left, the colour painted last where the column has it (all its
// pixels at once). A pass thus paints a column after the one before at the cost of a sixel, or
// of a sixel and a change of colour, where a pass of one colour would pay for the gap since its
// last pixel: in the automaton's pictures neighbours seldom share a colour, so that is the
// shorter. There are at most as many passes as rows.
// `unpainted`: each column's lanes still to paint, as a sixel's bits (kept apart from the
// columns, which are only read).
void write_band(const Column* columns, int width, int rows, const Select* selects,
                std::uint16_t& current, std::vector<std::uint8_t>& unpainted, TextWriter& text) {
    int left = width * rows;
    unpainted.assign(static_cast<std::size_t>(width), static_cast<std::uint8_t>((1u << rows) - 1));
    TextWriter out{text.end};
    std::uint16_t reg = current;
    Lanes chosen = splat(reg);
    for (bool first_pass = true; left > 0; first_pass = false) {
        if (!first_pass) {
            out.put('$'); // back to the band's first column
        }
        // The run of one sixel not yet written; a run of gaps at the end of the pass never is.
        char run_sixel = 0;
        int run = 0;
        for (int x = 0; x < width; ++x) {
            const Column& column = columns[x];
            const Lanes lanes = load(column);
            const unsigned still = unpainted[static_cast<std::size_t>(x)];
            unsigned bits = bits_of(equal(lanes, chosen)) & still;
            if (bits == 0 && still != 0) {
                out.run(run_sixel, run);
                run = 0;
                reg = column.reg[std::countr_zero(still)];
                out.select(selects[reg]);
                chosen = splat(reg);
                bits = bits_of(equal(lanes, chosen)) & still;
            }
            unpainted[static_cast<std::size_t>(x)] = static_cast<std::uint8_t>(still & ~bits);
            left -= kPixelsIn[bits];
            const char sixel = static_cast<char>(kNoBits + bits);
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
    // Each level's ";percent" at the brightness.
    std::array<Select, 32> percents{};
    for (std::size_t v = 0; v < percents.size(); ++v) {
        Select& p = percents[v];
        p.text[0] = ';';
        p.length = static_cast<std::uint8_t>(
            std::to_chars(p.text + 1, p.text + sizeof p.text, sixel_percent(levels[v])).ptr -
            p.text);
    }
    for (std::size_t reg = 0; reg < colours; ++reg) {
        const std::uint32_t rgb = w.colours[reg]; // a widened channel's top five bits: its level
        text.select(w.selects[reg]);
        text.text(";2");
        text.select(percents[rgb >> 19 & 31]);
        text.select(percents[rgb >> 11 & 31]);
        text.select(percents[rgb >> 3 & 31]);
    }
    flush();
    std::uint16_t current = kNoneChosen; // a new image's register is the terminal's own
    for (int top = 0; top < height; top += kSixelRows) {
        write_band(w.columns.data() + static_cast<std::size_t>(top / kSixelRows) * width, width,
                   std::min(kSixelRows, height - top), w.selects.data(), current, w.unpainted,
                   text);
        if (top + kSixelRows < height) {
            text.put('-'); // the next band
        }
        flush();
    }
    out += "\x1b\\";
    forget_registers(w); // every key unregistered for the next image
}

} // namespace ca32k
