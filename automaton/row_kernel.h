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
// That gives the three steps of a row:
//  1. For every cell at once, in vectors: the lit neighbours in each channel without the left
//     neighbour (or, in rows yc - 1 and yc, without it and its second copy), and the cell's new
//     colour for a left neighbour dark and for one lit in every channel. In colour each channel
//     of the result takes its value from one of the two by that channel of the left neighbour.
//  2. The chain: each cell ends lit or dark in a channel as the bit it receives decides, in one
//     of four ways; row_chain.h solves it with a 64-bit addition per 64 cells and channel.
//  3. Every cell's colour, picked by its left neighbour's bits, stored as four blocks: the row
//     and its mirror row, forwards, and both mirror images, reversed.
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
// average is that channel, and so the colour computation gives the grey result; only one chain
// is needed. Any other screen takes the grey average in full, with one chain on the grey level,
// whose left neighbour is then grey except at column xs, which is computed first, as above.
#pragma once

#include "automaton/filter.h"
#include "automaton/row_chain.h"
#include "automaton/row_sweep.h"
#include "automaton/rule.h"
#include "platform/pc/graphics.h"

#include <cstdint>
#include <cstring>

namespace ca32k::row_engine {

enum class Rendering {
    colour,         // grayscale 0
    grey_screen,    // grayscale set, and every pixel the sweep reads is grey
    grey_of_colour, // grayscale set, on a screen that is not all grey
};

// Lanes provides: V, a vector of kLanes 16-bit lanes (a compiler vector type, so that the usual
// operators work lane by lane); sign_bits(a, b), bit i the top bit of lane i of a and bit
// kLanes + i that of lane i of b; reversed(v), the lanes in the opposite order; kLaneBits, lane
// i holding 1 << i; prefix_xor(word) for the chain.
template <class Lanes> struct RowKernel {
    using V = typename Lanes::V;
    static constexpr int kLanes = Lanes::kLanes;
    static constexpr int kStep = 2 * kLanes; // step 1 goes two vectors at a time (sign_bits)
    static constexpr int kWords = kMaxRowCells / kCellsPerWord;
    // Counts are gathered from column xs - 1 on, and a step may run past the last cell.
    static constexpr int kScratch = kMaxRowCells + kStep;
    static_assert(kCellsPerWord % kStep == 0 && kMaxRowCells % kCellsPerWord == 0);
    static_assert(kMinimumCells >= kLanes && kLanes % 8 == 0);
    // The last step's two vectors and the two columns past it stay inside the scratch.
    static_assert((kMaximumCells + kStep - 1) / kStep * kStep + 2 + kLanes <= kScratch &&
                  (kMaximumCells + kStep - 1) / kStep * kStep <= kMaxRowCells);

    // The channels: 0 red, 1 green, 2 blue. Grey chains use blue for all three.
    static constexpr int kChannels = 3;
    static constexpr std::uint16_t kChannelMask[kChannels] = {0x7C00, 0x03E0, 0x001F};
    // Added to a channel's bits, these set bit 15 exactly when the channel is not 0.
    static constexpr std::uint16_t kNonZeroToTop[kChannels] = {0x7C00, 0x7FE0, 0x7FFF};

    // One row's scratch. Element j of the first three stands for column xs - 1 + j: the lit
    // neighbours above and below (a count per channel, as counts are kept below), those of the
    // row itself, and of the row whose left pixel is the left neighbour again (rows yc - 1 and
    // yc only). Then each cell's colour for a dark left neighbour and its difference to the one
    // for a lit left neighbour; per channel, whether that leaves the cell lit; and the chain's
    // answer, whether its left neighbour ends lit.
    struct Row {
        alignas(sizeof(V)) std::uint16_t above_and_below[kScratch];
        alignas(sizeof(V)) std::uint16_t beside[2][kScratch];
        alignas(sizeof(V)) std::uint16_t left_again[kScratch];
        alignas(sizeof(V)) std::uint16_t if_dark[kMaxRowCells];
        alignas(sizeof(V)) std::uint16_t lit_differs[kMaxRowCells];
        std::uint64_t lit_if_dark[kChannels][kWords];
        std::uint64_t lit_if_lit[kChannels][kWords];
        std::uint64_t left[kChannels][kWords];
        // The row below, as it stood, is the next pass's own row: its lit channels are kept for
        // it in the other `beside` (`beside_of_row` names the row they are of, -2 for none).
        int beside_now = 0;
        int beside_of_row = -2;
    };

    [[gnu::always_inline]] static V load(const std::uint16_t* pixels) {
        V v;
        std::memcpy(&v, pixels, sizeof v);
        return v;
    }
    [[gnu::always_inline]] static void store(std::uint16_t* pixels, V v) {
        std::memcpy(pixels, &v, sizeof v);
    }
    [[gnu::always_inline]] static V splat(std::uint16_t value) { return V{} + value; }

    // Bit 4 of each lit channel (bits 4, 9 and 14): adding 15 to bits 0-3 of a channel carries
    // into its bit 4 unless they are 0 (and reaches at most 30); its own bit 4 comes with the OR.
    [[gnu::always_inline]] static V lit_tops(V p) { return (((p & 0x3DEF) + 0x3DEF) | p) & 0x4210; }
    // Lit channels as 1 in bits 0, 5 and 10, the fields in which counts are kept: each count of
    // up to 8 in bits 0-3 (blue), 5-8 (green) and 10-13 (red).
    [[gnu::always_inline]] static V lit_ones(V p) { return lit_tops(p) >> 4; }
    // Bit 4 of each channel whose count is neither 2 nor 3: those are the counts whose bits 1-3
    // are 001, so after the XOR those bits are 0 exactly for them, and adding 14 (at most
    // 12 + 14 = 26) carries into bit 4 for all others.
    [[gnu::always_inline]] static V dying_tops(V counts) {
        return (((counts & 0x39CE) ^ 0x0842) + 0x39CE) & 0x4210;
    }

    // Bit 4 of each channel spread to all five bits of it.
    [[gnu::always_inline]] static V spread(V tops) { return (tops >> 4) * 31; }

    // Each channel one step older, 31 wrapping to 0; bit 15 dropped.
    [[gnu::always_inline]] static V aged(V p) { return ((p & 0x3DEF) + 0x0421) ^ (p & 0x4210); }

    // The grey result: the average of the updated channels, each its value plus 1 where it
    // lives and 0 where it dies (a 32 counts as 32), masked to 5 bits, in all three channels.
    // sum * 171 / 512 is sum / 3 for sums up to 96.
    [[gnu::always_inline]] static V grey_result(V centre, V dying) {
        const V kept = centre & ~spread(dying) & 0x7FFF; // bit 15 is not part of the colour
        const V living = ~(dying >> 4) & 0x0421;
        const V sum = (kept & 31) + ((kept >> 5) & 31) + (kept >> 10) + (living & 1) +
                      ((living >> 5) & 1) + (living >> 10);
        return (((sum * 171) >> 9) & 31) * 0x0421;
    }

    // Lane i all ones where bit i of `bits` is set.
    [[gnu::always_inline]] static V lanes_of(std::uint16_t bits) {
        return (V)((splat(bits) & Lanes::kLaneBits) == Lanes::kLaneBits);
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

    static bool lit_in(std::uint16_t colour, int channel) {
        return (colour & kChannelMask[channel]) != 0;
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
        return Lanes::sign_bits(differs, differs) == 0;
    }

    // Step 1 for the vector of cells from `c` on: the colours for a dark and a lit left
    // neighbour, which adds `left_ones` (1, or 2 where it counts twice, in each channel).
    template <Rendering R, bool LeftTwice>
    [[gnu::always_inline]] static void outcomes(const Row& row, const std::uint16_t* beside,
                                                const std::uint16_t* here, int c, V left_ones,
                                                V& if_dark, V& if_lit) {
        // Element c + 1 of the scratch is column xs + c.
        V counts = load(row.above_and_below + c) + load(row.above_and_below + c + 1) +
                   load(row.above_and_below + c + 2) + load(beside + c + 2);
        if constexpr (LeftTwice) {
            counts -= load(row.left_again + c);
        }
        const V centre = load(here + c);
        const V dying_if_dark = dying_tops(counts);
        const V dying_if_lit = dying_tops(counts + left_ones);
        if constexpr (R == Rendering::grey_of_colour) {
            if_dark = grey_result(centre, dying_if_dark);
            if_lit = grey_result(centre, dying_if_lit);
        } else {
            const V older = aged(centre);
            if_dark = older & ~spread(dying_if_dark);
            if_lit = older & ~spread(dying_if_lit);
        }
    }

    [[gnu::always_inline]] static std::uint32_t nonzero_bits(V a, V b, int channel) {
        const std::uint16_t mask = kChannelMask[channel];
        const std::uint16_t to_top = kNonZeroToTop[channel];
        return Lanes::sign_bits((a & mask) + to_top, (b & mask) + to_top);
    }

    // Step 3 for the cells from `c` on: each channel of each cell from the colour for its left
    // neighbour dark or lit (the chain's answers for these cells in `red`, `green` and `blue`,
    // or `blue` alone in grey).
    template <Rendering R>
    [[gnu::always_inline]] static V picked(const Row& row, int c, std::uint16_t red,
                                           std::uint16_t green, std::uint16_t blue) {
        V pick;
        if constexpr (R == Rendering::colour) {
            pick = (lanes_of(red) & kChannelMask[0]) | (lanes_of(green) & kChannelMask[1]) |
                   (lanes_of(blue) & kChannelMask[2]);
        } else {
            (void)red;
            (void)green;
            pick = lanes_of(blue);
        }
        return load(row.if_dark + c) ^ (load(row.lit_differs + c) & pick);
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

    template <Rendering R, bool LeftTwice>
    [[gnu::flatten]] static void row_pass(const RowWindow& window, int y, Row& row) {
        const RowWindow w = window; // a copy, which no store into the screen can be taken to change
        constexpr bool colour = R == Rendering::colour;
        const int cells = w.xc - w.xs; // xs to xc - 1
        const std::uint16_t* above = framebuffer_row_near_screen(y - 1) + w.xs;
        const std::uint16_t* here = framebuffer_row_near_screen(y) + w.xs;
        const std::uint16_t* below = framebuffer_row_near_screen(y + 1) + w.xs;
        const bool above_left_is_left = y == w.yc; // else below left, in row yc - 1
        const V left_ones = splat(LeftTwice ? 0x0842 : 0x0421);

        // The lit neighbours of every column, from xs - 1 to past the last step. The row's own
        // ones are those the previous pass found below it, unless that pass wrote the row (pass
        // yc - 1 writes row yc).
        const int steps_end = (cells + kStep - 1) / kStep * kStep;
        std::uint16_t* beside = row.beside[row.beside_now];
        std::uint16_t* beside_next = row.beside[1 - row.beside_now];
        if (row.beside_of_row != y) {
            for (int j = 0; j < steps_end + 2; j += kLanes) {
                store(beside + j, lit_ones(load(here + j - 1)));
            }
        }
        for (int j = 0; j < steps_end + 2; j += kLanes) {
            const V up = lit_tops(load(above + j - 1));
            const V down = lit_tops(load(below + j - 1));
            // Each sum of two tops (0, 16 or 32 at bit 4) ends in bit 5, the bottom of the next
            // field, which is free until it is shifted down.
            store(row.above_and_below + j, (up + down) >> 4);
            store(beside_next + j, down >> 4);
            if constexpr (LeftTwice) {
                store(row.left_again + j, (above_left_is_left ? up : down) >> 4);
            }
        }
        row.beside_now = 1 - row.beside_now;
        row.beside_of_row = y + 1 != w.yc ? y + 1 : -2;
        // The first cell, where its left neighbour is not simply the chain's bit, computed
        // before anything of the row is stored.
        constexpr bool maybe_first_apart = LeftTwice || R == Rendering::grey_of_colour;
        const std::uint16_t first = maybe_first_apart ? reference_value(w.xs, y) : 0;

        // The chains start from the real pixel left of the window (in grey all channels alike).
        Chain<Lanes> red(lit_in(here[-1], 0));
        Chain<Lanes> green(lit_in(here[-1], 1));
        Chain<Lanes> blue(lit_in(here[-1], 2));

        // Step 1, a word of bits at a time, kept in registers while they are gathered (the
        // channels written out, so that no compiler leaves them in memory).
        for (int word_start = 0; word_start < cells; word_start += kCellsPerWord) {
            std::uint64_t red_if_dark = 0;
            std::uint64_t red_if_lit = 0;
            std::uint64_t green_if_dark = 0;
            std::uint64_t green_if_lit = 0;
            std::uint64_t blue_if_dark = 0;
            std::uint64_t blue_if_lit = 0;
            const int word_end =
                word_start + kCellsPerWord < cells ? word_start + kCellsPerWord : cells;
            for (int c = word_start; c < word_end; c += kStep) {
                V dark0;
                V lit0;
                V dark1;
                V lit1;
                outcomes<R, LeftTwice>(row, beside, here, c, left_ones, dark0, lit0);
                outcomes<R, LeftTwice>(row, beside, here, c + kLanes, left_ones, dark1, lit1);
                store(row.if_dark + c, dark0);
                store(row.if_dark + c + kLanes, dark1);
                store(row.lit_differs + c, dark0 ^ lit0);
                store(row.lit_differs + c + kLanes, dark1 ^ lit1);
                const int shift = c - word_start;
                if constexpr (colour) {
                    red_if_dark |= std::uint64_t{nonzero_bits(dark0, dark1, 0)} << shift;
                    red_if_lit |= std::uint64_t{nonzero_bits(lit0, lit1, 0)} << shift;
                    green_if_dark |= std::uint64_t{nonzero_bits(dark0, dark1, 1)} << shift;
                    green_if_lit |= std::uint64_t{nonzero_bits(lit0, lit1, 1)} << shift;
                }
                blue_if_dark |= std::uint64_t{nonzero_bits(dark0, dark1, 2)} << shift;
                blue_if_lit |= std::uint64_t{nonzero_bits(lit0, lit1, 2)} << shift;
            }
            if (maybe_first_apart && word_start == 0) {
                // The first cell is fixed: the same colour and lit bits for either neighbour.
                row.if_dark[0] = first;
                row.lit_differs[0] = 0;
                const auto set_first = [](std::uint64_t& bits, bool lit) {
                    bits = (bits & ~std::uint64_t{1}) | (lit ? 1 : 0);
                };
                set_first(red_if_dark, lit_in(first, 0));
                set_first(red_if_lit, lit_in(first, 0));
                set_first(green_if_dark, lit_in(first, 1));
                set_first(green_if_lit, lit_in(first, 1));
                set_first(blue_if_dark, lit_in(first, 2));
                set_first(blue_if_lit, lit_in(first, 2));
            }
            const int word = word_start / kCellsPerWord;
            row.lit_if_dark[0][word] = red_if_dark;
            row.lit_if_lit[0][word] = red_if_lit;
            row.lit_if_dark[1][word] = green_if_dark;
            row.lit_if_lit[1][word] = green_if_lit;
            row.lit_if_dark[2][word] = blue_if_dark;
            row.lit_if_lit[2][word] = blue_if_lit;
        }

        // Steps 2 and 3 a word at a time: the chain's scalar work for a word overlaps the
        // vector work of storing the word before. The vector that ends at cell xc - 1 is kept
        // back for column xc.
        std::uint16_t* out = framebuffer_row_near_screen(y);
        std::uint16_t* out_mirror = framebuffer_row_near_screen(w.mirror_y - y);
        const int last_start = cells - kLanes;
        V last{};
        for (int word_start = 0; word_start < cells; word_start += kCellsPerWord) {
            const int word = word_start / kCellsPerWord;
            const int word_end =
                word_start + kCellsPerWord < cells ? word_start + kCellsPerWord : cells;
            std::uint64_t red_left = 0;
            std::uint64_t green_left = 0;
            if constexpr (colour) {
                red_left = red.next(row.lit_if_dark[0][word], row.lit_if_lit[0][word]);
                green_left = green.next(row.lit_if_dark[1][word], row.lit_if_lit[1][word]);
            }
            const std::uint64_t blue_left =
                blue.next(row.lit_if_dark[2][word], row.lit_if_lit[2][word]);
            row.left[0][word] = red_left;
            row.left[1][word] = green_left;
            row.left[2][word] = blue_left;
            for (int c = word_start; c + kLanes <= word_end; c += kLanes) {
                const int shift = c - word_start;
                const V value = picked<R>(row, c, static_cast<std::uint16_t>(red_left >> shift),
                                          static_cast<std::uint16_t>(green_left >> shift),
                                          static_cast<std::uint16_t>(blue_left >> shift));
                if (c == last_start) {
                    last = value;
                } else {
                    store_mirrored(value, w.xs + c, w.mirror_x, out, out_mirror);
                }
            }
        }
        // A last vector that would pass column xc - 1 is moved left to end there (its cells
        // overlap the one before, with the same colours).
        if (cells % kLanes != 0) {
            last = picked<R>(row, last_start, bits_at(row.left[0], last_start),
                             bits_at(row.left[1], last_start), bits_at(row.left[2], last_start));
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
        const bool below_new = y == w.yc - 1;
        const bool above_new = y == w.yc;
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
        last[kLanes - 1] = neighbourhood.pixel[kCentreCell].color;
        store_mirrored(last, w.xs + last_start, w.mirror_x, out, out_mirror);
    }

    template <Rendering R> static void rows(const RowWindow& w) {
        Row row;
        for (int y = w.ys; y <= w.yc; ++y) {
            if (y >= w.yc - 1) {
                row_pass<R, true>(w, y, row);
            } else {
                row_pass<R, false>(w, y, row);
            }
        }
    }

    static void sweep(const RowWindow& w, bool grey) {
        if (!grey) {
            rows<Rendering::colour>(w);
        } else if (reads_only_grey(w)) {
            rows<Rendering::grey_screen>(w);
        } else {
            rows<Rendering::grey_of_colour>(w);
        }
    }
};

} // namespace ca32k::row_engine
