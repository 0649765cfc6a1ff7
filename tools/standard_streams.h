// ca32k-render's standard output: every line to it is checked, since a line that did not
// arrive is an output that could not be written. (Descriptors 0 to 2 are made to exist first:
// platform/kit/standard_descriptors.h.)
#pragma once

#include <string>

namespace ca32k {

// Writes `line` and a line end to standard output and flushes it. Returns false once any write
// has failed; standard_output_error() then says why.
bool print_line(const std::string& line);
const std::string& standard_output_error();

// Flushes and closes standard output, as the last thing the program does. Returns false with
// the reason when a write or the close failed.
bool close_standard_output(std::string& error);

} // namespace ca32k
