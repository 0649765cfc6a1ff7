// The text console: output that shows at once, the read of one decimal integer, one key read
// without echo.
#pragma once

namespace ca32k {

// Writes text (UTF-8) to standard output and flushes it.
void console_write(const char* text);

// Reads one decimal integer from standard input by the rules of the mode menu: white space
// (line ends too) skipped, an optional sign, digits as an unsigned 32-bit number, negated for
// '-', saturated to 2147483647 / -2147483648 above 4294967295. Returns false, storing nothing,
// when no digit comes or input ends first. Stops right after the first non-digit.
bool console_read_int(int& value);

// Reads one key without echo and without waiting for Enter (raw on a terminal, one byte
// otherwise). Returns at end of input as well.
void console_read_key();

} // namespace ca32k
