// How many times a text holds a part, for the tests that count what a program wrote.
#pragma once

#include <cstddef>
#include <string>

namespace ca32k::testing {

// Overlapping occurrences count too.
inline std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

} // namespace ca32k::testing
