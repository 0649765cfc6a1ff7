// ca32k-render's standard streams. Descriptors 0, 1 and 2 are made to exist before anything
// opens a file, so that no file or pipe of the program can take their place; and every line to
// standard output is checked, since a line that did not arrive is an output that could not be
// written.
#pragma once

#include <string>

namespace ca32k {

// On each of descriptors 0, 1 and 2 that is closed, opens /dev/null: read-only on 0 and on 1
// (so that writing to a standard output that was closed still fails, with EBADF), write-only on
// 2. Returns false when /dev/null cannot be opened.
bool open_missing_standard_streams();

// Writes `line` and a line end to standard output and flushes it. Returns false once any write
// has failed; standard_output_error() then says why.
bool print_line(const std::string& line);
const std::string& standard_output_error();

// Flushes and closes standard output, as the last thing the program does. Returns false with
// the reason when a write or the close failed.
bool close_standard_output(std::string& error);

} // namespace ca32k
