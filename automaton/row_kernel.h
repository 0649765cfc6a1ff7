// The row engine's sweep, written once over the vector operations of an instruction set
// (`Lanes`: AVX2 in row_engine_avx2.cpp, WebAssembly SIMD in row_engine_wasm.cpp). Each of those
// files includes this header inside a region compiled for its instruction set, after it has
// included everything this header includes but row_chain.h (a template, compiled here), so that
// no function of a shared header is compiled for the instruction set (a copy of it could end up
// used on a CPU without it); the shared inline functions called here (apply_rules, the kernel's
// row accessor) are then inlined into the region or called as they are.
//
// What it computes is exactly what the per-cell sweep computes: the same generation, in place,
// row by row from the top, with every read seeing what the per-cell sweep's read sees at that
// moment. Why that holds, for a window the run loop computes (xc = maxx / 2 + 1 and
// yc = maxy / 2 + 1, so column xc mirrors to xc - 1 and row yc to yc - 1):
//
// Which pixels a cell (x, y) reads were written earlier in the same row: of the writes of the
// cells to its left, (x', y) reaches it only for x' = x - 1 (its left neighbour); the mirror
// image (maxx - x', y) lies in columns xc and beyond, which only cell xc reads; the mirror
// images in row maxy - y lie in row y + 1 only for y = yc - 1 and in row y - 1 only for y = yc,
// and there in column x' = x - 1 again (or xc and beyond). Everything else it reads is the
// screen as the rows above left it. So for the cells xs to xc - 1 of a row:
//  - each one's new colour depends on the previous cell's new colour, and only on whether that
//    is lit, in each channel (the rule counts lit neighbours; the left neighbour is only
//    counted). In row yc - 1 the lower-left neighbour is that same new colour, in row yc the
//    upper-left one: there the left neighbour counts twice. The first cell's left neighbour,
//    column xs - 1, is never written, nor are its lower and upper left ones.
//  - everything else is read from the three rows as they stand when the row begins.
//
// The rule needs of a neighbour only whether it is lit in each channel, and of the cell itself
// its colour. So a row is worked on as bits, a bit a cell and a word of 64 cells, for each
// channel (in grey on a grey screen one channel stands for all three):
//  1. The row below, as it stands, read once from the screen into its lit bits and the bits of
//     its channels at 31 (which age to 0); the row itself was the row below of the pass before,
//     and the row above is the pass before's own result, known as bits.
//  2. For every cell at once, by bitwise adders over the neighbours' bits (shifted a bit left
//     and right): whether it ends lit for a left neighbour dark and for one lit.
//  3. The chain (row_chain.h): every cell's left neighbour, and so the cell itself, lit or dark.
//  4. Every cell's colour: its own colour one step older, in the channels it ends lit in, stored
//     as four blocks: the row and its mirror row, forwards, and both mirror images, reversed.
// The cells whose reads differ, computed by the per-cell sweep's own rule (apply_rules) on the
// nine colours its reads would find:
//  - column xc: its own pixel and its right neighbour were written in this row, as the mirror
//    images of columns xc - 1 and xc - 2 (in rows yc - 1 and yc the row below or above it too).
//    It comes after the rest of the row, and its plot4 writes xc and, mirrored, xc - 1 again:
//    so the vector that ends at xc - 1 is stored last, with its last cell replaced.
//  - column xs in rows yc - 1 and yc: its second left copy is the real pixel of column xs - 1,
//    not the left neighbour again; it is computed first, before anything of the row is stored,
//    and enters the chain as a cell that is the same either way.
//
// Grey: the rule averages the three updated channels. On a screen that is grey everywhere the
// sweep reads (checked before each sweep: the window with the column and row around it, since
// every pixel written in grey is grey again), each channel is the same as the others, the
// average is that channel, and so the colour computation of one channel gives the grey result.
// A grey sweep of any other screen is left to the per-cell sweep: seeding in grey paints the
// window grey, and nothing paints the column and row around it, so a run never has one.
#pragma once

#include "automaton/filter.h"
#include "automaton/row_chain.h"
#include "automaton/row_sweep.h"
#include "automaton/rule.h"
#include "platform/pc/graphics.h"

#include <cstdint>
#include <cstring>

namespace ca32k::row_engine {

// Which of a row's neighbours is the left neighbour again, written by the row itself.
enum class Seam {
    none,       // rows above yc - 1
    below_left, // row yc - 1: its mirror row yc is the row below
    above_left, // row yc: its mirror row yc - 1 is the row above
};

// Lanes provides: V, a vector of kLanes 16-bit lanes (a compiler vector type, so that the usual
// operators work lane by lane); reversed(v), the lanes in the opposite order; lanes_of(bits),
// lane i all ones where bit i of `bits` is set; pixel_bits<kGroups>(a, b, lit, at_31), of the
// 2 kLanes pixels of a and b in each group's channel (red, green and blue; blue alone for one
// group), bit k of lit[g] whether pixel k is lit and of at_31[g] whether it is at 31 (bit 15 of
// a pixel no part of any channel); byte_signs(v), bit k the top bit of byte k; and for the
// 64-bit lanes W of a vector of the same size, words_of(bits) and top_bits(w) (the Words of
// row_chain.h).
template <class Lanes> struct RowKernel {
    using V = typename Lanes::V;
    using W = typename Lanes::W;
    static constexpr int kLanes = Lanes::kLanes;
    static constexpr int kWordLanes = Lanes::kWordLanes;
    static constexpr int kPixelsPerStep = 2 * kLanes; // a pair of vectors to bits at a time
    static_assert(sizeof(V) == sizeof(W) && kWordLanes * 4 == kLanes);
    static_assert(kMinimumCells >= kLanes && kLanes % 8 == 0);
    // Bits 0 to cells + 1 of a row (columns xs - 1 to xc) fit in kMaxGroupWords words, and the
    // words a row takes hold whole steps of step 1.
    static_assert(kMaximumCells + 2 <= kMaxGroupWords * kCellsPerWord &&
                  kCellsPerWord % kPixelsPerStep == 0);

    // The channels: 0 red, 1 green, 2 blue. A grey screen's one group is blue.
    static constexpr int kChannels = 3;
    static constexpr std::uint16_t kChannelMask[kChannels] = {0x7C00, 0x03E0, 0x001F};

    // Bits of a row, a group of kWords words (as many as the row takes) a channel, one group
    // after the other. Bit j of a screen row's bits (Pixels, above) stands for column xs - 1 + j,
    // of the cells' (if_dark, if_lit, lit) for column xs + j. The last vector and a vector's load
    // one word on read past the last group: room for them, cleared at the start of a sweep.
    struct Bits {
        alignas(sizeof(W)) std::uint64_t word[kChannels * kMaxGroupWords + 2 * kWordLanes] = {};
    };
    struct Pixels {
        Bits lit;
        Bits at_31;
    };

    struct Row {
        Pixels pixels[2];
        Bits above[2]; // lit bits of the row above, the pass before's result
        Bits if_dark;  // each cell lit for a dark left neighbour
        Bits if_lit;   // for a lit one
        Bits lit;      // the chain's answer
    };

    [[gnu::always_inline]] static V load(const std::uint16_t* pixels) {
        V v;
        std::memcpy(&v, pixels, sizeof v);
        return v;
    }
    [[gnu::always_inline]] static void store(std::uint16_t* pixels, V v) {
        std::memcpy(pixels, &v, sizeof v);
    }
    [[gnu::always_inline]] static W load_words(const std::uint64_t* words) {
        W w;
        std::memcpy(&w, words, sizeof w);
        return w;
    }
    [[gnu::always_inline]] static void store_words(std::uint64_t* words, W w) {
        std::memcpy(words, &w, sizeof w);
    }
    [[gnu::always_inline]] static V splat(std::uint16_t value) { return V{} + value; }

    // Each channel one step older, 31 wrapping to 0; bit 15 dropped.
    [[gnu::always_inline]] static V aged(V p) { return ((p & 0x3DEF) + 0x0421) ^ (p & 0x4210); }

    static bool lit_in(std::uint16_t colour, int channel) {
        return (colour & kChannelMask[channel]) != 0;
    }

    // kLanes bits of `words` from bit `cell` on.
    [[gnu::always_inline]] static std::uint16_t bits_at(const std::uint64_t* words, int cell) {
        if (cell % kLanes == 0) { // whole bytes, read as they lie (little-endian)
            std::uint16_t bits = 0;
            std::memcpy(&bits, reinterpret_cast<const unsigned char*>(words) + cell / 8,
                        kLanes / 8);
            return bits;
        }
        const int word = cell / kCellsPerWord;
        const int shift = cell % kCellsPerWord;
        std::uint64_t bits = words[word] >> shift;
        if (shift + kLanes > kCellsPerWord) {
            bits |= words[word + 1] << (kCellsPerWord - shift);
        }
        return static_cast<std::uint16_t>(bits & ((1U << kLanes) - 1));
    }

    static void set_bit(std::uint64_t* words, int bit, bool value) {
        const std::uint64_t mask = std::uint64_t{1} << (bit % kCellsPerWord);
        words[bit / kCellsPerWord] = (words[bit / kCellsPerWord] & ~mask) | (value ? mask : 0);
    }

    // Whether every pixel the sweep reads before writing it is grey: the window with the column
    // and row on each side.
    static bool reads_only_grey(const RowWindow& w) {
        const int first = w.xs - 1;
        const int count = w.xc - w.xs + 3;
        V odd{};
        for (int y = w.ys - 1; y <= w.yc + 1; ++y) {
            const std::uint16_t* row = framebuffer_row_near_screen(y) + first;
            for (int c = 0; c < count; c += kLanes) {
                const V p = load(row + (c + kLanes <= count ? c : count - kLanes));
                odd |= p ^ (p >> 5); // in bits 0-9: red against green, green against blue
            }
        }
        const V differs = (V)((odd & 0x03FF) != 0);
        return Lanes::byte_signs(differs) == 0;
    }

    // Step 1: `count` pixels of a screen row from column xs - 1 (`pixels`) to bits.
    template <int kGroups, int kWords>
    static void to_bits(const std::uint16_t* pixels, int count, Pixels& out) {
        constexpr int kBytes = kPixelsPerStep / 8;
        auto* lit = reinterpret_cast<unsigned char*>(out.lit.word);
        auto* at_31 = reinterpret_cast<unsigned char*>(out.at_31.word);
        constexpr int kGroupBytes = kWords * 8;
        const auto put = [](unsigned char* to, std::uint32_t bits) {
            std::memcpy(to, &bits, kBytes);
        };
        for (int j = 0; j < count; j += kPixelsPerStep) {
            std::uint32_t lit_bits[kGroups];
            std::uint32_t at_31_bits[kGroups];
            Lanes::template pixel_bits<kGroups>(load(pixels + j), load(pixels + j + kLanes),
                                                lit_bits, at_31_bits);
            unsigned char* lit_group = lit + j / 8;
            unsigned char* at_31_group = at_31 + j / 8;
            for (int g = 0; g < kGroups;
                 ++g, lit_group += kGroupBytes, at_31_group += kGroupBytes) {
                put(lit_group, lit_bits[g]);
                put(at_31_group, at_31_bits[g]);
            }
        }
    }

    // The words from `words` moved down by kShift bits, the next word's low bits coming in at
    // the top: bit i of the result is bit i + kShift of the row.
    template <int kShift> [[gnu::always_inline]] static W shifted(const std::uint64_t* words) {
        if constexpr (kShift == 0) {
            return load_words(words);
        } else {
            return load_words(words) >> kShift | load_words(words + 1) << (kCellsPerWord - kShift);
        }
    }

    // Step 2 for the words from `k`: the neighbours but the left one added up in bits (n0, n1,
    // n2), and each cell's lit bit for either left neighbour.
    template <Seam S>
    [[gnu::always_inline]] static void outcomes(const Bits& above, const Pixels& here,
                                                const Pixels& below, int k, Row& row) {
        const auto add = [](W a, W b, W c, W& sum, W& carry) {
            const W ab = a ^ b;
            sum = ab ^ c;
            carry = (a & b) | (c & ab);
        };
        const W above_left = S == Seam::above_left ? W{} : shifted<0>(above.word + k);
        const W below_left = S == Seam::below_left ? W{} : shifted<0>(below.lit.word + k);
        W sum_above;
        W twos_above;
        W sum_below;
        W twos_below;
        W n0;
        W twos_here;
        W n1;
        W n2;
        add(above_left, shifted<1>(above.word + k), shifted<2>(above.word + k), sum_above,
            twos_above);
        add(below_left, shifted<1>(below.lit.word + k), shifted<2>(below.lit.word + k), sum_below,
            twos_below);
        add(sum_above, sum_below, shifted<2>(here.lit.word + k), n0, twos_here);
        add(twos_above, twos_below, twos_here, n1, n2);
        const W ages = ~shifted<1>(here.at_31.word + k); // a channel at 31 ends dark
        const W two_or_three = n1 & ~n2;
        store_words(row.if_dark.word + k, two_or_three & ages);
        if constexpr (S == Seam::none) {
            store_words(row.if_lit.word + k, (n0 ^ n1) & ~n2 & ages); // 1 or 2, and the left
        } else {
            store_words(row.if_lit.word + k, ~(n1 | n2) & ages); // 0 or 1, and the left twice
        }
    }

    // The colours of the cells from column x on, stored with their mirror images.
    [[gnu::always_inline]] static void
    store_mirrored(V value, int x, int mirror_x, std::uint16_t* out, std::uint16_t* out_mirror) {
        const int x_mirror = mirror_x - x - (kLanes - 1);
        const V mirrored = Lanes::reversed(value);
        store(out + x, value);
        store(out + x_mirror, mirrored);
        store(out_mirror + x, value);
        store(out_mirror + x_mirror, mirrored);
    }

    // Step 4 for the cells whose own colours are at `here`, by their lit bits in each group.
    template <int kGroups>
    [[gnu::always_inline]] static V colours(const std::uint16_t* here,
                                            const std::uint16_t (&lit)[kGroups]) {
        V keep;
        if constexpr (kGroups == kChannels) {
            keep = (Lanes::lanes_of(lit[0]) & kChannelMask[0]) |
                   (Lanes::lanes_of(lit[1]) & kChannelMask[1]) |
                   (Lanes::lanes_of(lit[2]) & kChannelMask[2]);
        } else {
            keep = Lanes::lanes_of(lit[0]);
        }
        return aged(load(here)) & keep;
    }

    // The words a channel's row takes, kWords in the passes: at most kMaxWords.
    static constexpr int kMaxWords = (kMaximumCells + 2 + kCellsPerWord - 1) / kCellsPerWord;
    static int words_of(const RowWindow& w) {
        return (w.xc - w.xs + 2 + kCellsPerWord - 1) / kCellsPerWord;
    }

    // A row, `seam` as it lies; kSeams false for the rows above yc - 1 (Seam::none), true for
    // the two next to the centre row, which share their code.
    template <int kGroups, int kWords, bool kSeams>
    [[gnu::flatten]] static void row_pass(const RowWindow& window, int y, Seam seam,
                                          const Bits& above, const Pixels& here, Pixels& below,
                                          Bits& next_above, Row& row) {
        const RowWindow w = window; // a copy, which no store into the screen can be taken to change
        const int cells = w.xc - w.xs; // xs to xc - 1
        constexpr int kGroupChannel[kChannels] = {kGroups == kChannels ? 0 : 2, 1, 2};

        // Step 1: the row below as it stands (written by row yc - 1 as its mirror row only after
        // this, and then read only as the left neighbour again).
        to_bits<kGroups, kWords>(framebuffer_row_near_screen(y + 1) + w.xs - 1, cells + 2, below);

        // Step 2, then the first cell, where its left neighbour is not simply the chain's bit,
        // computed before anything of the row is stored: a cell the same either way.
        const auto all_outcomes = [&]<Seam S>() {
            for (int k = 0; k < kGroups * kWords; k += kWordLanes) {
                outcomes<S>(above, here, below, k, row);
            }
        };
        if constexpr (!kSeams) {
            all_outcomes.template operator()<Seam::none>();
        } else if (seam == Seam::below_left) {
            all_outcomes.template operator()<Seam::below_left>();
        } else {
            all_outcomes.template operator()<Seam::above_left>();
        }
        if constexpr (kSeams) {
            const std::uint16_t first = reference_value(w.xs, y);
            for (int g = 0; g < kGroups; ++g) {
                const bool lit = lit_in(first, kGroupChannel[g]);
                set_bit(row.if_dark.word + g * kWords, 0, lit);
                set_bit(row.if_lit.word + g * kWords, 0, lit);
            }
        }

        // Step 3. The chain starts from the real pixel left of the window; its answers for the
        // left neighbours are the lit bits of the row as it now is, columns xs - 1 on: the row
        // above of the next pass.
        std::uint32_t first_left = 0;
        for (int g = 0; g < kGroups; ++g) {
            first_left |= static_cast<std::uint32_t>(here.lit.word[g * kWords] & 1) << g;
        }
        RowChain<Lanes, kGroups, kWords>::solve(row.if_dark.word, row.if_lit.word, first_left,
                                                next_above.word, row.lit.word);

        // Step 4. The vector that ends at cell xc - 1 first: when the cells are not a multiple
        // of the lanes it overlaps the one before, whose stores would change its own colours.
        // It is kept back for column xc.
        const std::uint16_t* own = framebuffer_row_near_screen(y) + w.xs;
        std::uint16_t* out = framebuffer_row_near_screen(y);
        std::uint16_t* out_mirror = framebuffer_row_near_screen(w.mirror_y - y);
        const int last_start = cells - kLanes;
        std::uint16_t last_lit[kGroups];
        for (int g = 0; g < kGroups; ++g) {
            last_lit[g] = bits_at(row.lit.word + g * kWords, last_start);
        }
        V last = colours<kGroups>(own + last_start, last_lit);
        // Whole vectors: their lit bits are whole 16-bit (or 8-bit) pieces of the words.
        const auto* lit_bytes = reinterpret_cast<const unsigned char*>(row.lit.word);
        constexpr int kGroupBytes = kWords * 8;
        for (int c = 0; c < last_start; c += kLanes, lit_bytes += kLanes / 8) {
            std::uint16_t lit[kGroups];
            const unsigned char* group_bytes = lit_bytes;
            for (int g = 0; g < kGroups; ++g, group_bytes += kGroupBytes) {
                lit[g] = 0;
                std::memcpy(&lit[g], group_bytes, kLanes / 8);
            }
            store_mirrored(colours<kGroups>(own + c, lit), w.xs + c, w.mirror_x, out, out_mirror);
        }

        // Column xc, by the per-cell sweep's own rule, from what its reads find there now: in
        // its own row the colours just computed for xc - 1 (at xc - 1 and, mirrored, at xc) and
        // for xc - 2 (mirrored to xc + 1); so too in row yc - 1 (row yc - 1 wrote them into row
        // yc below it) and in row yc (into row yc - 1 above it); elsewhere the screen, as the
        // row above left it or as it was. Its plot4 writes xc and, mirrored, xc - 1 in this row
        // and the mirror row: that is the last vector with its last cell replaced, stored now.
        // (Taken from registers and stored as vectors rather than read back and written pixel by
        // pixel, which would make the next row's reads wait for the stores.)
        const std::uint16_t at_centre = last[kLanes - 1]; // cell xc - 1
        const std::uint16_t beyond = last[kLanes - 2];    // cell xc - 2, mirrored to xc + 1
        const std::uint16_t* row_above = framebuffer_row_near_screen(y - 1) + w.xc;
        const std::uint16_t* row_below = framebuffer_row_near_screen(y + 1) + w.xc;
        const bool below_new = kSeams && seam == Seam::below_left;
        const bool above_new = kSeams && seam == Seam::above_left;
        // In FILTER order: the row below, the row itself, the row above, each from the left.
        FILTER neighbourhood;
        neighbourhood.pixel[0].color = below_new ? at_centre : row_below[-1];
        neighbourhood.pixel[1].color = below_new ? at_centre : row_below[0];
        neighbourhood.pixel[2].color = below_new ? beyond : row_below[1];
        neighbourhood.pixel[3].color = at_centre;
        neighbourhood.pixel[4].color = at_centre;
        neighbourhood.pixel[5].color = beyond;
        neighbourhood.pixel[6].color = above_new ? at_centre : row_above[-1];
        neighbourhood.pixel[7].color = above_new ? at_centre : row_above[0];
        neighbourhood.pixel[8].color = above_new ? beyond : row_above[1];
        apply_rules(&neighbourhood);
        const std::uint16_t centre = neighbourhood.pixel[kCentreCell].color;
        last[kLanes - 1] = centre;
        store_mirrored(last, w.xs + last_start, w.mirror_x, out, out_mirror);
        // Columns xc - 1 and xc of the row now hold column xc's colour: bits cells and cells + 1,
        // in one word unless the first is a word's last.
        const int word = cells / kCellsPerWord;
        const int at = cells % kCellsPerWord;
        if (at != kCellsPerWord - 1) {
            const std::uint64_t both = std::uint64_t{3} << at;
            for (int g = 0; g < kGroups; ++g) {
                std::uint64_t& bits = next_above.word[g * kWords + word];
                bits = (bits & ~both) | (lit_in(centre, kGroupChannel[g]) ? both : 0);
            }
        } else {
            for (int g = 0; g < kGroups; ++g) {
                const bool lit = lit_in(centre, kGroupChannel[g]);
                set_bit(next_above.word + g * kWords, cells, lit);
                set_bit(next_above.word + g * kWords, cells + 1, lit);
            }
        }
    }

    template <int kGroups, int kWords> static void rows(const RowWindow& w) {
        Row row;
        const int count = w.xc - w.xs + 2; // columns xs - 1 to xc
        Bits* above = &row.above[0];
        Bits* next_above = &row.above[1];
        Pixels* here = &row.pixels[0];
        Pixels* below = &row.pixels[1];
        to_bits<kGroups, kWords>(framebuffer_row_near_screen(w.ys - 1) + w.xs - 1, count, *below);
        *above = below->lit;
        to_bits<kGroups, kWords>(framebuffer_row_near_screen(w.ys) + w.xs - 1, count, *here);
        for (int y = w.ys; y <= w.yc; ++y) {
            if (y == w.yc) {
                // Row yc - 1 has written its colours into row yc, its mirror row.
                to_bits<kGroups, kWords>(framebuffer_row_near_screen(y) + w.xs - 1, count, *here);
                row_pass<kGroups, kWords, true>(w, y, Seam::above_left, *above, *here, *below,
                                                *next_above, row);
            } else if (y == w.yc - 1) {
                row_pass<kGroups, kWords, true>(w, y, Seam::below_left, *above, *here, *below,
                                                *next_above, row);
            } else {
                row_pass<kGroups, kWords, false>(w, y, Seam::none, *above, *here, *below,
                                                 *next_above, row);
            }
            Bits* const written = above;
            above = next_above;
            next_above = written;
            Pixels* const read = here;
            here = below;
            below = read;
        }
    }

    // The rows in as many words as the window's rows take.
    template <int kGroups, int kWords = 1> static void rows_in_words(const RowWindow& w) {
        if constexpr (kWords < kMaxWords) {
            if (words_of(w) > kWords) {
                rows_in_words<kGroups, kWords + 1>(w);
                return;
            }
        }
        rows<kGroups, kWords>(w);
    }

    static bool sweep(const RowWindow& w, bool grey) {
        if (!grey) {
            rows_in_words<kChannels>(w);
        } else if (reads_only_grey(w)) {
            rows_in_words<1>(w);
        } else {
            return false;
        }
        return true;
    }
};

} // namespace ca32k::row_engine
