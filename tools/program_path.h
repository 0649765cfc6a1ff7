// Finding a program the way a shell would, along PATH.
#pragma once

#include <string>

namespace ca32k {

// The path of the first executable file called `name` in a directory of PATH; empty when there
// is none. Empty PATH entries (the current directory, by old convention) are not searched.
std::string find_program(const std::string& name);

} // namespace ca32k
