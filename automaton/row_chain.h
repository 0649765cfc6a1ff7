// The chain along a row of the row engine: whether each cell's left neighbour ends lit in a
// channel, solved for a whole row and every channel at once from what each cell does with the
// bit it receives.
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
// lit(i) = t(i) XOR flip(i) then; t(-1) is the bit of the cell before the row, flip(-1) = 0.
//
// A row is a few words a channel (bit i of word w: cell 64 w + i). All words are worked
// on side by side in vectors; what runs from word to word, the parity of the inverts before a
// word and the carry into it, is one bit a word, gathered into a mask of every word of the row
// and settled there with a few scalar operations (the carry by one 32-bit addition, whose
// carries are the words' carries). Nothing runs from one channel's words into the next.
//
// A template over `Words`, so that it is compiled with the row engine that calls it:
// W, a vector of kWordLanes 64-bit lanes (a compiler vector type); words_of(bits), lane k all
// ones where bit k of `bits` is set; top_bits(w), bit k the top bit of lane k; kKeepsWords,
// whether words read more than once are kept in registers rather than read again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// Before each loop over a row's vectors: unrolled. Clang (the WebAssembly build's compiler) keeps
// the arrays of vectors those loops fill in memory otherwise; GCC unrolls them as they are.
#if defined(__clang__)
#define CA32K_UNROLLED _Pragma("clang loop unroll(full)")
#else
#define CA32K_UNROLLED
#endif

namespace ca32k::row_engine {

constexpr int kCellsPerWord = 64;
constexpr int kMaxGroupWords = 8; // a channel's words in a row: up to 512 cells

// kGroups groups of kWords words, one after the other (group g from word g * kWords on), as
// many as its row reaches; the last vector may run past the last group.
template <class Words, int kGroups, int kWords> struct RowChain {
    using W = typename Words::W;
    static constexpr int kLanes = Words::kWordLanes;
    static constexpr int kVectors = (kGroups * kWords + kLanes - 1) / kLanes;
    static_assert(kWords >= 1 && kWords <= kMaxGroupWords && kVectors * kLanes <= 32);

    // The words, as bits of a mask of all words, that lie at least `distance` words into their
    // group; and the first and the last word of each group.
    static constexpr std::uint32_t into_group(int distance) {
        std::uint32_t mask = 0;
        for (int word = 0; word < 32; ++word) {
            if (word % kWords >= distance) {
                mask |= std::uint32_t{1} << word;
            }
        }
        return mask;
    }
    static constexpr std::uint32_t kGroupStarts = ~into_group(1);
    static constexpr std::uint32_t kGroupEnds = kGroupStarts >> 1 | std::uint32_t{1} << 31;

    // Vector v of the words from `words` on.
    [[gnu::always_inline]] static W load(const std::uint64_t* words, std::ptrdiff_t v) {
        W w;
        std::memcpy(&w, words + v * kLanes, sizeof w);
        return w;
    }
    [[gnu::always_inline]] static void store(std::uint64_t* words, std::ptrdiff_t v, W w) {
        std::memcpy(words + v * kLanes, &w, sizeof w);
    }

    // Bit i: the XOR of bits 0..i, in each lane.
    [[gnu::always_inline]] static W prefix_xor(W x) {
        x ^= x << 1;
        x ^= x << 2;
        x ^= x << 4;
        x ^= x << 8;
        x ^= x << 16;
        return x ^ x << 32;
    }

    // From each cell's lit bit for a dark and for a lit left neighbour (`if_dark`, `if_lit`,
    // kVectors vectors' words), and the state of the cell before the row (bit g of `first_left`
    // for group g): `left`, whether each cell's left neighbour ends lit, and `lit`, whether the
    // cell itself does. The words are read and written where they lie (copied into arrays of
    // vectors by a loop of their own, they were copied by a call to memcpy in the WebAssembly
    // build).
    [[gnu::always_inline]] static void solve(const std::uint64_t* if_dark,
                                             const std::uint64_t* if_lit, std::uint32_t first_left,
                                             std::uint64_t* left, std::uint64_t* lit) {
        // if_dark's words, used three times: kept in an array where the instruction set keeps
        // them in registers (AVX2), read again where they lie where its compilers would rather
        // not hold them (WebAssembly: there an array is also copied by a call to memcpy).
        W dark_words[Words::kKeepsWords ? kVectors : 1];
        const auto dark = [&](int v) {
            if constexpr (Words::kKeepsWords) {
                return dark_words[v];
            } else {
                return load(if_dark, v);
            }
        };
        W propagate[kVectors];
        W flip[kVectors];
        W flip_before[kVectors];
        W sum[kVectors];
        // The parity of the inverts of each word, then before each word of its group.
        std::uint32_t parities = 0;
        CA32K_UNROLLED
        for (int v = 0; v < kVectors; ++v) {
            if constexpr (Words::kKeepsWords) {
                dark_words[v] = load(if_dark, v);
            }
            const W lit_either = load(if_lit, v);
            propagate[v] = dark(v) ^ lit_either;
            flip[v] = prefix_xor(dark(v) & ~lit_either);
            parities |= Words::top_bits(flip[v]) << (v * kLanes);
        }
        static_assert(kMaxGroupWords <= 8); // three steps
        constexpr std::uint32_t kInto1 = into_group(1);
        constexpr std::uint32_t kInto2 = into_group(2);
        constexpr std::uint32_t kInto4 = into_group(4);
        parities ^= (parities << 1) & kInto1;
        parities ^= (parities << 2) & kInto2;
        parities ^= (parities << 4) & kInto4;
        const std::uint32_t odd_before = (parities << 1) & ~kGroupStarts;
        // Each word's addition without a carry in: the words that carry out, and those whose sum
        // is all ones, which pass a carry in on.
        std::uint32_t carry_out = 0;
        std::uint32_t all_ones = 0;
        CA32K_UNROLLED
        for (int v = 0; v < kVectors; ++v) {
            flip_before[v] = Words::words_of(odd_before >> (v * kLanes));
            flip[v] ^= flip_before[v];
            const W generate = ~propagate[v] & (dark(v) ^ flip[v]);
            const W either = generate | propagate[v];
            sum[v] = either + generate;
            carry_out |= Words::top_bits(generate | (either & ~sum[v])) << (v * kLanes);
            all_ones |= Words::top_bits((W)(sum[v] == ~W{})) << (v * kLanes);
        }
        // No carry leaves a group's last word; the first word of each receives the group's own.
        carry_out &= ~kGroupEnds;
        all_ones &= ~kGroupEnds;
        std::uint32_t carry_in = 0;
        CA32K_UNROLLED
        for (int g = 0; g < kGroups; ++g) {
            carry_in |= ((first_left >> g) & 1) << (g * kWords);
        }
        const std::uint32_t carries = ((carry_out | all_ones) + carry_out + carry_in) ^ all_ones;
        CA32K_UNROLLED
        for (int v = 0; v < kVectors; ++v) {
            sum[v] -= Words::words_of(carries >> (v * kLanes)); // all ones is -1
            const W carried_in = sum[v] ^ propagate[v];         // t of each cell's left neighbour
            const W left_bits = carried_in ^ (flip[v] << 1 | flip_before[v] >> 63);
            store(left, v, left_bits);
            store(lit, v, dark(v) ^ (propagate[v] & left_bits));
        }
    }
};

} // namespace ca32k::row_engine
