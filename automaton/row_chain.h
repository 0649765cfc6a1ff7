// The chain along a row of the row engine: whether each cell's left neighbour ends lit in a
// channel, solved for a whole row at once from what each cell does with the bit it receives.
//
// Each cell maps the bit it receives in one of four ways: always lit (1 either way), always dark
// (0 either way), copy (if_dark 0, if_lit 1) or invert (if_dark 1, if_lit 0). Followed cell by
// cell that is a sequential chain; two steps turn it into one long binary addition.
//
// 1. Prefix XOR. Let flip(i) be the XOR of the invert flags of cells 0..i, and look at
//    t(i) = lit(i) XOR flip(i) instead of lit(i). A copy cell keeps t: lit(i) = lit(i-1) and
//    flip(i) = flip(i-1). So does an invert cell: lit(i) = NOT lit(i-1) and flip(i) = NOT
//    flip(i-1). A fixed cell sets t to its fixed bit XOR flip(i). So in t every cell either
//    passes its incoming bit on or sets a bit of its own.
// 2. Carry chain. That is exactly how a carry runs through a binary addition a + b: a bit with
//    a = b = 1 generates a carry, one with a = 1, b = 0 propagates the carry it receives, and one
//    with a = b = 0 stops it. With a = generate | propagate and b = generate, the sum bit is
//    a XOR b XOR carry in = propagate XOR carry in, so the carry in is sum XOR propagate, and
//    the carry out of bit i, t(i), is generate(i) | (propagate(i) & carry in) =
//    generate(i) | (propagate(i) & ~sum(i)).
// lit(i) = t(i) XOR flip(i) then. Across words, flip runs on and the carry out of one word's
// addition is the carry into the next: a row of 400 cells is one 448-bit addition. t(-1) is the
// bit of the cell before the row, flip(-1) = 0.
//
// A template over `Bits`, which gives prefix_xor(word) (bit i the XOR of bits 0..i) in the way
// of its instruction set, so that it is compiled with the row engine that calls it.
#pragma once

#include <cstdint>

namespace ca32k::row_engine {

// Bit i of a word stands for cell 64 * w + i of the row (w the word's index).
constexpr int kCellsPerWord = 64;

// The cells of a row in one channel: cell i becomes lit (1) or dark (0), `if_dark` bit i when
// the cell to its left ends dark in that channel, `if_lit` bit i when it ends lit. Writes to
// `left` bit i whether cell i - 1 ends lit (`first_left` for cell 0), for `words` words.
template <class Bits>
void solve_chain(const std::uint64_t* if_dark, const std::uint64_t* if_lit, int words,
                 bool first_left, std::uint64_t* left) {
    std::uint64_t flip_before = 0; // all ones when the inverts so far are odd
    std::uint64_t carry = first_left ? 1 : 0;
    std::uint64_t lit_before = carry; // lit of the cell before the word
    for (int w = 0; w < words; ++w) {
        const std::uint64_t propagate = if_dark[w] ^ if_lit[w]; // copy or invert
        const std::uint64_t flip = Bits::prefix_xor(if_dark[w] & ~if_lit[w]) ^ flip_before;
        const std::uint64_t generate = ~propagate & (if_dark[w] ^ flip);
        const unsigned __int128 sum =
            static_cast<unsigned __int128>(generate | propagate) + generate + carry;
        const std::uint64_t t = generate | (propagate & ~static_cast<std::uint64_t>(sum));
        const std::uint64_t lit = t ^ flip;
        left[w] = lit << 1 | lit_before;
        carry = static_cast<std::uint64_t>(sum >> kCellsPerWord);
        flip_before = static_cast<std::uint64_t>(static_cast<std::int64_t>(flip) >> 63);
        lit_before = lit >> (kCellsPerWord - 1);
    }
}

} // namespace ca32k::row_engine
