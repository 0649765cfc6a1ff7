// Each cell maps the bit it receives in one of four ways: always lit (1 either way), always dark
// (0 either way), copy (if_dark 0, if_lit 1) or invert (if_dark 1, if_lit 0). Followed cell by
// cell that is a sequential chain; two steps turn it into one 64-bit addition per word.
//
// 1. Prefix XOR. Let flip(i) be the XOR of the invert flags of cells 0..i, and look at
//    t(i) = lit(i) XOR flip(i) instead of lit(i). A copy cell keeps t: lit(i) = lit(i-1) and
//    flip(i) = flip(i-1). So does an invert cell: lit(i) = NOT lit(i-1) and flip(i) = NOT
//    flip(i-1). A fixed cell sets t to its fixed bit XOR flip(i). So in t every cell either
//    passes its incoming bit on or sets a bit of its own.
// 2. Carry chain. That is exactly how a carry runs through a binary addition a + b: a bit with
//    a = b = 1 generates a carry, one with a = 1, b = 0 propagates the carry it receives, and one
//    with a = b = 0 stops it. With a = generate | propagate and b = generate, the carry into bit
//    i of a + b + carry_in is (a + b + carry_in) XOR a XOR b; the carry out of bit i, t(i), is
//    generate(i) | (propagate(i) & carry into bit i).
// lit(i) = t(i) XOR flip(i) then, and the last cell's bit carries into the next word.
#include "automaton/row_chain.h"

namespace ca32k::row_engine {

namespace {

// Bit i of the result is the XOR of bits 0..i of `bits`.
std::uint64_t prefix_xor(std::uint64_t bits) {
    for (int shift = 1; shift < kCellsPerWord; shift *= 2) {
        bits ^= bits << shift;
    }
    return bits;
}

} // namespace

void solve_chain(const std::uint64_t* if_dark, const std::uint64_t* if_lit, int words,
                 bool first_left, std::uint64_t* left) {
    std::uint64_t incoming = first_left ? 1 : 0; // the lit bit of the cell before the word
    for (int w = 0; w < words; ++w) {
        const std::uint64_t propagate = if_dark[w] ^ if_lit[w];         // copy or invert
        const std::uint64_t flip = prefix_xor(if_dark[w] & ~if_lit[w]); // inverts so far
        const std::uint64_t generate = ~propagate & (if_dark[w] ^ flip);
        const std::uint64_t a = generate | propagate;
        const std::uint64_t carries_in = (a + generate + incoming) ^ a ^ generate;
        const std::uint64_t lit = (generate | (propagate & carries_in)) ^ flip;
        left[w] = lit << 1 | incoming;
        incoming = lit >> (kCellsPerWord - 1);
    }
}

} // namespace ca32k::row_engine
