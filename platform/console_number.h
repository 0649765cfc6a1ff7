// The mode menu's reading of one decimal integer, shared by every console.
#pragma once

namespace ca32k {

// A source of input bytes: the next byte (0-255), or -1 at end of input.
using ByteSource = int (*)();

// Reads one decimal integer from `next_byte`: white space (line ends too) skipped, an optional
// sign, digits as an unsigned 32-bit number, negated for '-', saturated to 2147483647 /
// -2147483648 above 4294967295. Returns false, storing nothing, when no digit comes or input
// ends first. Takes bytes only up to and including the first one after the digits.
bool read_decimal_int(ByteSource next_byte, int& value);

} // namespace ca32k
