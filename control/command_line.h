// Reading the command line: /G, /R, /V and /W, letters in either case.
#pragma once

#include <cstdint>

namespace ca32k {

// The integer value of a text: white space skipped, an optional sign, decimal digits; no
// digits give 0; beyond 32 bits it saturates. Returns the low 16 bits as a two's-complement int.
std::int16_t text_to_int16(const char* text);

// The floating value of a text: white space skipped, an optional sign, digits with an optional
// point, an optional exponent; no number gives 0.0. Rounded to single precision once; beyond
// its range the result is an infinity of the same sign.
float text_to_float(const char* text);

// Sets grayscale, vmode and windowscale from the arguments (last to first, so the first of a
// repeated option wins) and returns the random seed, 1 unless /R gives another.
int read_command_line(int argc, const char* const* argv);

} // namespace ca32k
