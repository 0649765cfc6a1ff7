#include "platform/console.h"

#include "platform/console_number.h"

#include <cerrno>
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

} // namespace

void console_write(const char* text) {
    std::fputs(text, stdout);
    std::fflush(stdout);
}

bool console_read_int(int& value) {
    return read_decimal_int(read_byte, value);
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
