// Numbers as the settings take them (CA32K_RATE, CA32K_NEW_PATTERN): plain decimals, digits with
// at most one point among or after them ("60", "2.5", ".5", "30.", "007"), no sign, exponent or
// blanks. A number is held to its range as written, digit by digit, never after rounding to a
// double, so that the screen saver's wrapper (packaging/ca32k-saver.in), which checks the same
// numbers in sh, takes exactly the same texts.
#pragma once

#include <optional>
#include <string_view>

namespace ca32k {

// The value of `text` when it is a plain decimal from `least` to `most`, else nullopt. The
// bounds are short decimals (as "%.15g" writes them without an exponent: 0.1, 1440, 1000000).
std::optional<double> plain_decimal_within(std::string_view text, double least, double most);

} // namespace ca32k
