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
//    a XOR b XOR carry in = propagate XOR carry in, so the carry into bit i, t(i - 1), is
//    sum XOR propagate there.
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

// The chain of one channel along a row, a word of 64 cells at a time from the left. Cell i of
// a word becomes lit (1) or dark (0): `if_dark` bit i when the cell to its left ends dark in
// the channel, `if_lit` bit i when it ends lit. next() answers, in bit i, whether cell i - 1
// ends lit; the first word's cell 0 gets `first_left`, the state of the cell before the row.
//
// The carry into bit i, sum XOR propagate, is t(i - 1), and the left neighbour's lit bit is
// t(i - 1) XOR flip(i - 1): so the answer comes straight from the sum, without t itself.
template <class Bits> class Chain {
  public:
    explicit Chain(bool first_left) : carry_(first_left ? 1 : 0) {}

    std::uint64_t next(std::uint64_t if_dark, std::uint64_t if_lit) {
        const std::uint64_t propagate = if_dark ^ if_lit; // copy or invert
        const std::uint64_t flip = Bits::prefix_xor(if_dark & ~if_lit) ^ flip_before_;
        const std::uint64_t generate = ~propagate & (if_dark ^ flip);
        const unsigned __int128 sum =
            static_cast<unsigned __int128>(generate | propagate) + generate + carry_;
        const std::uint64_t carries_in = static_cast<std::uint64_t>(sum) ^ propagate;
        const std::uint64_t left = carries_in ^ (flip << 1 | (flip_before_ & 1));
        carry_ = static_cast<std::uint64_t>(sum >> kCellsPerWord);
        flip_before_ = static_cast<std::uint64_t>(static_cast<std::int64_t>(flip) >> 63);
        return left;
    }

  private:
    std::uint64_t flip_before_ = 0; // all ones when the inverts so far are odd
    std::uint64_t carry_;           // t of the cell before the word
};

} // namespace ca32k::row_engine
