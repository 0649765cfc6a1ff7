#include "platform/pc/console.h"

#include "platform/pc/console_number.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <poll.h>
#include <sys/stat.h>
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

// Standard input as the menu's answer is read from it. In blocks wherever no byte past the
// answer's line can be lost that way: from a file (what was read past the line is given back by
// seeking) and from a terminal that hands over a line a read; a byte a read from anything else
// (a pipe, a terminal in non-canonical mode), so that what follows stays for its next reader.
// A terminal in non-canonical mode without the CR-to-NL translation (left in raw mode by a
// program that was killed) gets it here, so Enter ends the answer; one that makes no signals
// has its interrupt character (Ctrl+C) do what the signal does.
class AnswerInput {
  public:
    // Looks at what standard input is, with nothing read yet.
    void begin() {
        at_ = size_ = 0;
        blocks_ = carriage_return_ends_line_ = false;
        interrupt_character_ = -1;
        struct stat status {};
        seekable_ = fstat(STDIN_FILENO, &status) == 0 && S_ISREG(status.st_mode);
        termios modes{};
        if (isatty(STDIN_FILENO) != 0 && tcgetattr(STDIN_FILENO, &modes) == 0) {
            const bool canonical = (modes.c_lflag & ICANON) != 0;
            blocks_ = canonical;
            carriage_return_ends_line_ = !canonical && (modes.c_iflag & (ICRNL | IGNCR)) == 0;
            if ((modes.c_lflag & ISIG) == 0 && modes.c_cc[VINTR] != _POSIX_VDISABLE) {
                interrupt_character_ = modes.c_cc[VINTR];
            }
        }
        blocks_ = blocks_ || seekable_;
    }

    int next() {
        if (at_ == size_ && !fill()) {
            return -1;
        }
        const int byte = buffer_[at_++];
        if (byte == interrupt_character_) {
            std::raise(SIGINT); // ends the program, unless SIGINT is ignored or caught
        }
        return byte == '\r' && carriage_return_ends_line_ ? '\n' : byte;
    }

    // Gives back to a file what was read past the answer.
    void give_back_unused() {
        if (seekable_ && at_ < size_) {
            lseek(STDIN_FILENO, static_cast<off_t>(at_) - static_cast<off_t>(size_), SEEK_CUR);
        }
        at_ = size_ = 0;
    }

  private:
    bool fill() {
        for (;;) {
            const ssize_t n = read(STDIN_FILENO, buffer_, blocks_ ? sizeof buffer_ : 1);
            if (n > 0) {
                at_ = 0;
                size_ = static_cast<std::size_t>(n);
                return true;
            }
            if (n < 0 && errno == EINTR) {
                continue;
            }
            return false;
        }
    }

    bool seekable_ = false;
    bool blocks_ = false;
    bool carriage_return_ends_line_ = false;
    int interrupt_character_ = -1;
    unsigned char buffer_[16 * 1024]{};
    std::size_t at_ = 0;
    std::size_t size_ = 0;
};

AnswerInput& answer_input() {
    static AnswerInput input; // its buffer is too large for the stack of every thread
    return input;
}

int next_answer_byte() {
    return answer_input().next();
}

} // namespace

void console_write(const char* text) {
    std::fputs(text, stdout);
    std::fflush(stdout);
}

bool console_read_menu_answer(int& value) {
    answer_input().begin();
    const bool read = read_menu_answer(next_answer_byte, value);
    answer_input().give_back_unused();
    return read;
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
