// The row engine's chain against the cell-by-cell rule it replaces: each cell ends lit as its
// if_dark or if_lit bit says, by whether the cell to its left ended lit.
#include "automaton/row_chain.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace ca32k::row_engine {
namespace {

// The prefix XOR bit by bit, independent of the engines' own.
struct BitByBit {
    static std::uint64_t prefix_xor(std::uint64_t bits) {
        std::uint64_t result = 0;
        bool parity = false;
        for (int i = 0; i < kCellsPerWord; ++i) {
            parity ^= ((bits >> i) & 1) != 0;
            result |= static_cast<std::uint64_t>(parity) << i;
        }
        return result;
    }
};

using Words = std::vector<std::uint64_t>;

bool bit(const Words& words, int cell) {
    return ((words[cell / kCellsPerWord] >> (cell % kCellsPerWord)) & 1) != 0;
}

Words by_cells(const Words& if_dark, const Words& if_lit, bool first_left) {
    Words left(if_dark.size(), 0);
    bool lit = first_left;
    for (int cell = 0; cell < static_cast<int>(if_dark.size()) * kCellsPerWord; ++cell) {
        left[cell / kCellsPerWord] |= static_cast<std::uint64_t>(lit) << (cell % kCellsPerWord);
        lit = lit ? bit(if_lit, cell) : bit(if_dark, cell);
    }
    return left;
}

Words by_chain(const Words& if_dark, const Words& if_lit, bool first_left) {
    Chain<BitByBit> chain(first_left);
    Words left;
    for (std::size_t w = 0; w < if_dark.size(); ++w) {
        left.push_back(chain.next(if_dark[w], if_lit[w]));
    }
    return left;
}

TEST(RowChain, MatchesTheCellByCellRule) {
    constexpr std::uint64_t kAll = ~std::uint64_t{0};
    struct Case {
        const char* name;
        Words if_dark;
        Words if_lit;
    };
    const Case cases[] = {
        // Copies carry the first cell's bit across every word.
        {"all copy", {0, 0, 0, 0, 0, 0, 0}, {kAll, kAll, kAll, kAll, kAll, kAll, kAll}},
        // Inverts alternate it, and an odd count carries over the word's end.
        {"all invert", {kAll, kAll, kAll}, {0, 0, 0}},
        {"fixed", {kAll, 0, 0x5555555555555555}, {kAll, 0, 0x5555555555555555}},
        // A lit run that ends in copies and inverts at a word boundary.
        {"boundary", {0x8000000000000000, 0x1, kAll}, {0xC000000000000000, 0xFFFFFFFFFFFFFFFE, 0}},
    };
    for (const Case& c : cases) {
        for (const bool first_left : {false, true}) {
            EXPECT_EQ(by_chain(c.if_dark, c.if_lit, first_left),
                      by_cells(c.if_dark, c.if_lit, first_left))
                << c.name << ", first left " << first_left;
        }
    }
    std::mt19937_64 random(7);
    for (int round = 0; round < 2000; ++round) {
        Words if_dark(1 + random() % 7);
        Words if_lit(if_dark.size());
        for (std::size_t w = 0; w < if_dark.size(); ++w) {
            // Sparse and dense mixtures, so that long copy and invert runs come up.
            if_dark[w] = random() & (round % 3 == 0 ? random() : kAll);
            if_lit[w] = random() | (round % 3 == 1 ? random() : 0);
        }
        const bool first_left = (round & 1) != 0;
        ASSERT_EQ(by_chain(if_dark, if_lit, first_left), by_cells(if_dark, if_lit, first_left))
            << "round " << round;
    }
}

} // namespace
} // namespace ca32k::row_engine
