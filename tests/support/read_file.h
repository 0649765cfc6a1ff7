// A file's whole content, for the tests; empty when it cannot be read.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

namespace ca32k::testing {

inline std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace ca32k::testing
