/*
 * Writes lines to standard output and remembers the first failure in one shared string. Once that
 * is set, print_line writes nothing more, and close_standard_output reports it even if the close
 * itself succeeds.
 */
#include "tools/standard_streams.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace ca32k {

namespace {

std::string output_error;

void note_failure(int error_number) {
    // Later failures do not replace the first reason.
    if (output_error.empty()) {
        output_error = std::string("cannot write standard output: ") + std::strerror(error_number);
    }
}

} // namespace

bool print_line(const std::string& line) {
    if (!output_error.empty()) {
        return false;
    }
    if (std::fputs(line.c_str(), stdout) == EOF || std::fputc('\n', stdout) == EOF ||
        std::fflush(stdout) == EOF) {
        note_failure(errno);
        return false;
    }
    return true;
}

const std::string& standard_output_error() {
    return output_error;
}

bool close_standard_output(std::string& error) {
    // ferror can report an older failure without setting errno, so errno is cleared first and EIO
    // stands in when it stays 0.
    errno = 0;
    const bool flushed = std::fflush(stdout) == 0 && std::ferror(stdout) == 0;
    if (!flushed) {
        note_failure(errno != 0 ? errno : EIO);
    }
    if (std::fclose(stdout) != 0) {
        note_failure(errno);
    }
    error = output_error;
    return error.empty();
}

} // namespace ca32k
