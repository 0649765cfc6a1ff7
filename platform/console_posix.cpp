#include "platform/console.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <termios.h>
#include <unistd.h>

namespace ca32k {

namespace {

// One byte from standard input, unbuffered so that nothing past what the system asked for is
// taken away from whoever reads the terminal next. -1 at end of input or on an error.
int read_byte() {
    unsigned char byte = 0;
    for (;;) {
        const ssize_t n = read(STDIN_FILENO, &byte, 1);
        if (n == 1) {
            return byte;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        return -1;
    }
}

bool is_space(int c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

} // namespace

void console_write(const char* text) {
    std::fputs(text, stdout);
    std::fflush(stdout);
}

bool console_read_int(int& value) {
    int c = read_byte();
    while (is_space(c)) {
        c = read_byte();
    }
    bool negative = false;
    if (c == '+' || c == '-') {
        negative = c == '-';
        c = read_byte();
    }
    if (c < '0' || c > '9') {
        return false;
    }
    std::uint64_t magnitude = 0;
    bool too_large = false;
    while (c >= '0' && c <= '9') {
        magnitude = magnitude * 10 + static_cast<unsigned>(c - '0');
        if (magnitude > UINT32_MAX) {
            too_large = true;
            magnitude = UINT32_MAX; // keep reading the digits without overflowing
        }
        c = read_byte();
    }
    if (too_large) {
        value = negative ? INT32_MIN : INT32_MAX;
        return true;
    }
    const auto bits = static_cast<std::uint32_t>(magnitude);
    value = static_cast<std::int32_t>(negative ? 0u - bits : bits);
    return true;
}

void console_read_key() {
    termios saved{};
    const bool terminal = isatty(STDIN_FILENO) != 0 && tcgetattr(STDIN_FILENO, &saved) == 0;
    if (terminal) {
        termios raw = saved;
        raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
        raw.c_cc[VMIN] = 1;
        raw.c_cc[VTIME] = 0;
        tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    }
    (void)read_byte();
    if (terminal) {
        tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    }
}

} // namespace ca32k
