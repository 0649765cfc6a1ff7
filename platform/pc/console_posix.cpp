#include "platform/pc/console.h"

#include "platform/pc/console_number.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace ca32k {

namespace {

// A terminal sends all the bytes of one key press (an escape sequence, a UTF-8 character) at
// once; bytes that follow within this wait are taken as part of the same press. The terminal
// device waits as long before it takes a lone Esc for the Esc key.
constexpr int kRestOfKeyWaitMs = 30;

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

bool more_input_within(int timeout_ms) {
    pollfd input{STDIN_FILENO, POLLIN, 0};
    for (;;) {
        const int ready = poll(&input, 1, timeout_ms);
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        return ready > 0 && (input.revents & POLLIN) != 0;
    }
}

// One key press on a terminal in non-canonical mode: its first byte, then every byte that comes
// right after it.
void read_whole_key() {
    if (read_byte() < 0) {
        return;
    }
    while (more_input_within(kRestOfKeyWaitMs)) {
        if (read_byte() < 0) {
            return;
        }
    }
}

} // namespace

void console_write(const char* text) {
    std::fputs(text, stdout);
    std::fflush(stdout);
}

bool console_read_menu_answer(int& value) {
    return read_menu_answer(read_byte, value);
}

void console_read_key() {
    termios saved{};
    const bool terminal = isatty(STDIN_FILENO) != 0 && tcgetattr(STDIN_FILENO, &saved) == 0;
    if (!terminal) {
        (void)read_byte();
        return;
    }
    termios raw = saved;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    // TCSAFLUSH drops what was typed before: only a key pressed after the prompt counts.
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &raw);
    read_whole_key();
    tcsetattr(STDIN_FILENO, TCSANOW, &saved);
}

} // namespace ca32k
