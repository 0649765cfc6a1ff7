// The chain along a row of the row engine: the lit bit of each cell's left neighbour, solved for
// a whole row at once from what each cell does with the bit it receives.
#pragma once

#include <cstdint>

namespace ca32k::row_engine {

// Bit i of a word stands for cell 64 * w + i of the row (w the word's index).
constexpr int kCellsPerWord = 64;

// The cells of a row in one channel: cell i becomes lit (1) or dark (0), `if_dark` bit i when
// the cell to its left ends dark in that channel, `if_lit` bit i when it ends lit. Writes to
// `left` bit i whether cell i - 1 ends lit (`first_left` for cell 0), for `words` words.
void solve_chain(const std::uint64_t* if_dark, const std::uint64_t* if_lit, int words,
                 bool first_left, std::uint64_t* left);

} // namespace ca32k::row_engine
