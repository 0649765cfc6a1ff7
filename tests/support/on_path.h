// Whether a program is on PATH, for tests that need a tool of the machine's and are skipped
// without it.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace ca32k::testing {

inline bool on_path(const std::string& program) {
    const char* path = std::getenv("PATH");
    const std::string directories = path != nullptr ? path : "";
    std::size_t start = 0;
    while (start <= directories.size()) {
        const std::size_t end = std::min(directories.find(':', start), directories.size());
        const std::string directory = directories.substr(start, end - start);
        if (!directory.empty() && access((directory + "/" + program).c_str(), X_OK) == 0) {
            return true;
        }
        start = end + 1;
    }
    return false;
}

} // namespace ca32k::testing
