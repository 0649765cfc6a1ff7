// The mode menu's reading of its answer, shared by every console.
#pragma once

namespace ca32k {

// A source of input bytes: the next byte (0-255), or -1 at end of input.
using ByteSource = int (*)();

// Of the rest of the answer's line, after the byte that ended the number, at most this many
// bytes are taken: it is never used, and input without a line end (/dev/zero) must not hold
// the program.
constexpr int kMenuLineRestLimit = 64 * 1024;

// Reads the menu's answer from `next_byte`: one decimal integer, with white space (line ends
// too) skipped, an optional sign, digits as an unsigned 32-bit number, negated for '-',
// saturated to 2147483647 / -2147483648 above 4294967295. Returns false, storing nothing, when
// no digit comes or input ends first. The rest of the line the answer ends on is then taken
// too, unused, through its line end (at most kMenuLineRestLimit bytes of it), so that none of
// it is left for whoever reads the input next; no byte past that line end (or the end of input)
// is taken.
bool read_menu_answer(ByteSource next_byte, int& value);

} // namespace ca32k
