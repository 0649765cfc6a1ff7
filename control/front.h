// What the program's entry answers before the system starts: --help and --version. The
// system's own command line (/G /R /V /W) knows nothing of them; every other argument that
// does not start with "/" is still ignored.
#pragma once

#include <string>

namespace ca32k {

enum class FrontRequest { run, help, version };

// help or version when an argument is exactly "--help" or "--version" (the first of them
// given counts), else run.
FrontRequest front_request(int argc, const char* const* argv);

// What --help prints: the options, the keys, the settings (from the table of
// platform/pc/settings.h) and the exit codes.
std::string usage_text();

extern const char* const kVersionText; // --version prints it, with a line end

// Writes `text` to standard output: 0 once all of it is written, else 1 after a line on
// standard error that says why ("cannot write standard output: No space left on device").
int print_front_text(const std::string& text);

} // namespace ca32k
