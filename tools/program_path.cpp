/*
 * Walks the entries of PATH in order and returns the first joined path that is a regular file this
 * process may execute.
 */
#include "tools/program_path.h"

#include <cstdlib>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace ca32k {

std::string find_program(const std::string& name) {
    const char* path = std::getenv("PATH");
    if (path == nullptr) {
        return {};
    }
    std::string_view rest = path;
    while (!rest.empty()) {
        const std::size_t colon = rest.find(':');
        const std::string_view directory = rest.substr(0, colon);
        // Without another colon the rest becomes empty, which ends the loop after this entry.
        rest = colon == std::string_view::npos ? std::string_view{} : rest.substr(colon + 1);
        if (directory.empty()) {
            continue;
        }
        std::string candidate = std::string(directory) + "/" + name;
        struct stat status = {};
        // The type check rules out directories, which can pass X_OK too.
        if (stat(candidate.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
            access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
    }
    return {};
}

} // namespace ca32k
