// The row engine's chain against the cell-by-cell rule it replaces: each cell ends lit as its
// if_dark or if_lit bit says, by whether the cell to its left ended lit; each channel's row on
// its own, from its own first left neighbour.
#include "automaton/row_chain.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace ca32k::row_engine {
namespace {

// Two words a vector, the lanes' top bits gathered one by one; if_dark's words kept in an
// array (as for AVX2) or read again where they lie (as for WebAssembly).
template <bool kKeeps> struct PlainWords {
    static constexpr int kWordLanes = 2;
    static constexpr bool kKeepsWords = kKeeps;
    using W = std::uint64_t __attribute__((vector_size(16)));
    static constexpr W kWordBits = {1, 2};
    static W words_of(std::uint32_t bits) { return (W)(((W{} + bits) & kWordBits) == kWordBits); }
    static std::uint32_t top_bits(W words) {
        return static_cast<std::uint32_t>(words[0] >> 63 | (words[1] >> 63) << 1);
    }
};

constexpr std::uint64_t kAll = ~std::uint64_t{0};
constexpr int kRowCells = kMaxGroupWords * kCellsPerWord;

using Words = std::vector<std::uint64_t>; // kMaxGroupWords a channel

bool bit(const Words& words, int at) {
    return ((words[at / kCellsPerWord] >> (at % kCellsPerWord)) & 1) != 0;
}

struct Answer {
    Words left;
    Words lit;
    bool operator==(const Answer&) const = default;
};

// Each cell's state in turn, the left neighbour's before it.
Answer by_cells(const Words& if_dark, const Words& if_lit, std::uint32_t first_left) {
    Answer answer{Words(if_dark.size(), 0), Words(if_dark.size(), 0)};
    for (std::size_t g = 0; g * kMaxGroupWords < if_dark.size(); ++g) {
        bool lit = ((first_left >> g) & 1) != 0;
        for (int cell = 0; cell < kRowCells; ++cell) {
            const int at = static_cast<int>(g) * kRowCells + cell;
            answer.left[at / kCellsPerWord] |= std::uint64_t{lit} << (at % kCellsPerWord);
            lit = lit ? bit(if_lit, at) : bit(if_dark, at);
            answer.lit[at / kCellsPerWord] |= std::uint64_t{lit} << (at % kCellsPerWord);
        }
    }
    return answer;
}

// The answer for the first kWords words of each group of kMaxGroupWords, packed one group after
// the other as the engine packs them; the words after them are left 0.
template <int kGroups, int kWords, bool kKeeps>
Answer by_chain(const Words& if_dark, const Words& if_lit, std::uint32_t first_left) {
    using Chain = RowChain<PlainWords<kKeeps>, kGroups, kWords>;
    constexpr int kPacked = Chain::kVectors * PlainWords<kKeeps>::kWordLanes;
    std::array<std::uint64_t, kPacked> dark{};
    std::array<std::uint64_t, kPacked> lit{};
    for (int g = 0; g < kGroups; ++g) {
        for (int w = 0; w < kWords; ++w) {
            dark[g * kWords + w] = if_dark[g * kMaxGroupWords + w];
            lit[g * kWords + w] = if_lit[g * kMaxGroupWords + w];
        }
    }
    std::array<std::uint64_t, kPacked> left_words;
    std::array<std::uint64_t, kPacked> lit_words;
    Chain::solve(dark.data(), lit.data(), first_left, left_words.data(), lit_words.data());
    Answer answer{Words(if_dark.size(), 0), Words(if_dark.size(), 0)};
    for (int g = 0; g < kGroups; ++g) {
        for (int w = 0; w < kWords; ++w) {
            answer.left[g * kMaxGroupWords + w] = left_words[g * kWords + w];
            answer.lit[g * kMaxGroupWords + w] = lit_words[g * kWords + w];
        }
    }
    return answer;
}

// The cell-by-cell answer with the words after each group's first `words` left 0.
Answer within(Answer answer, int words) {
    for (std::size_t w = 0; w < answer.left.size(); ++w) {
        if (static_cast<int>(w % kMaxGroupWords) >= words) {
            answer.left[w] = 0;
            answer.lit[w] = 0;
        }
    }
    return answer;
}

template <int kGroups, bool kKeeps>
void expect_every_length(const Words& if_dark, const Words& if_lit, std::uint32_t first_left,
                         const std::string& what) {
    const Answer cells = by_cells(if_dark, if_lit, first_left);
    EXPECT_EQ((by_chain<kGroups, 8, kKeeps>(if_dark, if_lit, first_left)), cells)
        << what << ", 8 words";
    EXPECT_EQ((by_chain<kGroups, 7, kKeeps>(if_dark, if_lit, first_left)), within(cells, 7))
        << what << ", 7 words";
    EXPECT_EQ((by_chain<kGroups, 3, kKeeps>(if_dark, if_lit, first_left)), within(cells, 3))
        << what << ", 3 words";
    EXPECT_EQ((by_chain<kGroups, 1, kKeeps>(if_dark, if_lit, first_left)), within(cells, 1))
        << what << ", 1 word";
}

void expect_solved(const Words& if_dark, const Words& if_lit, std::uint32_t first_left,
                   const std::string& what) {
    if (if_dark.size() == kMaxGroupWords) {
        expect_every_length<1, true>(if_dark, if_lit, first_left, what + ", words kept");
        expect_every_length<1, false>(if_dark, if_lit, first_left, what + ", words read again");
    } else {
        expect_every_length<3, true>(if_dark, if_lit, first_left, what + ", words kept");
        expect_every_length<3, false>(if_dark, if_lit, first_left, what + ", words read again");
    }
}

// One channel's words repeated for three, with the others' first left neighbour told apart.
Words thrice(const Words& words) {
    Words all;
    for (int g = 0; g < 3; ++g) {
        all.insert(all.end(), words.begin(), words.end());
    }
    return all;
}

TEST(RowChain, MatchesTheCellByCellRule) {
    struct Case {
        const char* name;
        Words if_dark;
        Words if_lit;
    };
    const Case cases[] = {
        // Copies carry the first cell's bit across every word.
        {"all copy", Words(kMaxGroupWords, 0), Words(kMaxGroupWords, kAll)},
        // Inverts alternate it, and an odd count carries over the word's end.
        {"all invert", Words(kMaxGroupWords, kAll), Words(kMaxGroupWords, 0)},
        {"fixed",
         {kAll, 0, 0x5555555555555555, 0, kAll, 1, 0, 0},
         {kAll, 0, 0x5555555555555555, 0, kAll, 1, 0, 0}},
        // A lit run that ends in copies and inverts at a word boundary.
        {"boundary",
         {0x8000000000000000, 0x1, kAll, 0, 0, 0, 0, kAll},
         {0xC000000000000000, 0xFFFFFFFFFFFFFFFE, 0, kAll, kAll, kAll, kAll, 0}},
        // A carry that runs through every word of a channel, up to its last bit.
        {"carry to the end",
         {1, 0, 0, 0, 0, 0, 0, 0},
         {1, kAll, kAll, kAll, kAll, kAll, kAll, kAll}},
    };
    for (const Case& c : cases) {
        for (std::uint32_t first_left = 0; first_left < 8; ++first_left) {
            const std::string what =
                std::string(c.name) + ", first left " + std::to_string(first_left);
            if (first_left < 2) {
                expect_solved(c.if_dark, c.if_lit, first_left, what + ", one channel");
            }
            // Nothing may run over from one channel into the next.
            expect_solved(thrice(c.if_dark), thrice(c.if_lit), first_left,
                          what + ", three channels");
        }
    }
    std::mt19937_64 random(7);
    for (int round = 0; round < 3000; ++round) {
        const std::size_t words = round % 2 == 0 ? kMaxGroupWords : 3 * kMaxGroupWords;
        Words if_dark(words);
        Words if_lit(words);
        for (std::size_t w = 0; w < words; ++w) {
            // Sparse and dense mixtures, so that long copy and invert runs come up.
            if_dark[w] = random() & (round % 3 == 0 ? random() : kAll);
            if_lit[w] = random() | (round % 3 == 1 ? random() : 0);
            if (round % 5 == 0) { // whole words of copies, which a carry runs through
                if_dark[w] &= random() % 2 == 0 ? 0 : kAll;
                if_lit[w] |= ~if_dark[w];
            }
        }
        const auto first_left = static_cast<std::uint32_t>(random() % 8);
        expect_solved(if_dark, if_lit, first_left, "round " + std::to_string(round));
        if (HasFailure()) {
            return;
        }
    }
}

} // namespace
} // namespace ca32k::row_engine
