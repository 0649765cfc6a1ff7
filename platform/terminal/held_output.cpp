#include "platform/terminal/held_output.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <initializer_list>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ca32k {

namespace {

// Set in hold_standard_output with the session's signals blocked, read by the release, which may
// run in a signal handler.
int held_fd = -1;  // the temporary file
int saved_fd = -1; // standard output as it was
int terminal = -1; // the session's own descriptor of that terminal, non-blocking
std::FILE* held_file = nullptr;

bool same_terminal(int a, int b) {
    struct stat first {};
    struct stat second {};
    return isatty(a) != 0 && fstat(a, &first) == 0 && fstat(b, &second) == 0 &&
           S_ISCHR(first.st_mode) && first.st_rdev == second.st_rdev;
}

constexpr int kStepMs = 50;

// A signal waiting to be handled once the copy is done (the handler's or the leave's mask holds
// it back), other than those that end nothing.
bool signal_waiting() {
    sigset_t pending;
    if (sigpending(&pending) != 0) {
        return false;
    }
    for (const int harmless : {SIGCHLD, SIGCONT, SIGURG, SIGWINCH}) {
        sigdelset(&pending, harmless);
    }
    for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
        if (sigismember(&pending, signal_number) == 1) {
            return true;
        }
    }
    return false;
}

// Polls in steps, so that `waited` and `stalled` count time without a clock (async-signal-safe).
bool write_bounded(int fd, const char* bytes, ssize_t size, int& waited, int& stalled) {
    while (size > 0) {
        const ssize_t n = write(fd, bytes, static_cast<std::size_t>(size));
        if (n > 0) {
            bytes += n;
            size -= n;
            stalled = 0;
            continue;
        }
        if (n < 0 && errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) {
            return false;
        }
        if (signal_waiting() || stalled >= kHeldCopyStallMs || waited >= kHeldCopyLimitMs) {
            return false;
        }
        pollfd room{fd, POLLOUT, 0};
        poll(&room, 1, kStepMs);
        waited += kStepMs;
        stalled += kStepMs;
    }
    return true;
}

void copy_all(int from, int to) {
    char buffer[4096];
    int waited = 0;
    int stalled = 0;
    for (;;) {
        const ssize_t n = read(from, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0 || !write_bounded(to, buffer, n, waited, stalled)) {
            return;
        }
    }
}

} // namespace

void hold_standard_output(int terminal_fd) {
    close_held_output();
    if (held_fd >= 0 || !same_terminal(STDOUT_FILENO, terminal_fd)) {
        return;
    }
    std::fflush(stdout);
    held_file = std::tmpfile();
    if (held_file == nullptr) {
        return;
    }
    held_fd = fileno(held_file);
    terminal = terminal_fd;
    saved_fd = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    if (saved_fd < 0 || dup2(held_fd, STDOUT_FILENO) < 0) {
        if (saved_fd >= 0) {
            close(saved_fd);
        }
        std::fclose(held_file);
        held_file = nullptr;
        held_fd = -1;
        saved_fd = -1;
    }
}

// stdio's buffer of standard output is left as it is: what it holds was written after what the
// file holds, and goes to the terminal with its next flush.
void release_standard_output() {
    if (held_fd < 0) {
        return;
    }
    const int saved_errno = errno;
    dup2(saved_fd, STDOUT_FILENO);
    close(saved_fd);
    saved_fd = -1;
    if (lseek(held_fd, 0, SEEK_SET) == 0) {
        copy_all(held_fd, terminal);
    }
    held_fd = -1; // the file itself is closed by close_held_output, outside any signal handler
    errno = saved_errno;
}

void close_held_output() {
    if (held_fd < 0 && held_file != nullptr) {
        std::fclose(held_file);
        held_file = nullptr;
    }
}

} // namespace ca32k
