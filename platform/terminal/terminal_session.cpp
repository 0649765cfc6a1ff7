#include "platform/terminal/terminal_session.h"

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace ca32k {

namespace {

constexpr int kEndingSignals[] = {SIGTERM, SIGHUP,  SIGINT,  SIGQUIT, SIGALRM, SIGUSR1,
                                  SIGUSR2, SIGPIPE, SIGXCPU, SIGXFSZ, SIGSEGV, SIGBUS,
                                  SIGFPE,  SIGILL,  SIGABRT, SIGTRAP, SIGSYS};
constexpr int kSignalCount = sizeof kEndingSignals / sizeof kEndingSignals[0];

constexpr char kEnterSequence[] = "\x1b[?1049h\x1b[?25l\x1b[0m\x1b[2J";
constexpr char kLeaveSequence[] = "\x1b[0m\x1b[?25h\x1b[?1049l";
constexpr char kKittyOff[] = "\x1b[<u";
// The string terminator ends an image whose sending was cut short, so that what follows is not
// taken as part of it; kitty then gets the last chunk of any image left unfinished (answers
// quietened) and deletes the picture.
constexpr char kEndImage[] = "\x1b\\";
constexpr char kKittyImagesOff[] = "\x1b_Gq=2,m=0;\x1b\\\x1b_Ga=d,d=I,i=1,q=2\x1b\\";
constexpr int kLeaveTimeoutMs = 1000;

// Everything the signal handlers read is set before they are installed and not changed while
// they are, except `kitty_on`, which is set with those signals blocked.
struct Session {
    volatile std::sig_atomic_t open = 0;
    int fd = -1;
    termios saved{};
    volatile std::sig_atomic_t kitty_on = 0;
    volatile std::sig_atomic_t images = 0; // a SessionImages
    struct sigaction previous[kSignalCount] = {};
    bool installed[kSignalCount] = {};
    struct sigaction previous_winch = {};
};

Session session;
volatile std::sig_atomic_t resized = 0;

// Async-signal-safe: only write, poll, tcsetattr and tcflush.
void restore_terminal() {
    if (session.images != 0) {
        write_with_timeout(session.fd, kEndImage, sizeof kEndImage - 1, kLeaveTimeoutMs);
    }
    if (session.images == static_cast<int>(SessionImages::kitty)) {
        write_with_timeout(session.fd, kKittyImagesOff, sizeof kKittyImagesOff - 1,
                           kLeaveTimeoutMs);
    }
    if (session.kitty_on != 0) {
        write_with_timeout(session.fd, kKittyOff, sizeof kKittyOff - 1, kLeaveTimeoutMs);
    }
    write_with_timeout(session.fd, kLeaveSequence, sizeof kLeaveSequence - 1, kLeaveTimeoutMs);
    tcsetattr(session.fd, TCSANOW, &session.saved);
    tcflush(session.fd, TCIFLUSH);
}

void on_ending_signal(int signal_number) {
    const int saved_errno = errno;
    if (session.open != 0) {
        session.open = 0;
        restore_terminal();
    }
    // Back to what the signal did before, and again: it takes effect when this handler returns.
    for (int i = 0; i < kSignalCount; ++i) {
        if (kEndingSignals[i] == signal_number && session.installed[i]) {
            sigaction(signal_number, &session.previous[i], nullptr);
        }
    }
    raise(signal_number);
    errno = saved_errno;
}

void on_resize(int) {
    resized = 1;
}

sigset_t ending_signal_set() {
    sigset_t set;
    sigemptyset(&set);
    for (int signal_number : kEndingSignals) {
        sigaddset(&set, signal_number);
    }
    return set;
}

void install_handlers() {
    struct sigaction action {};
    action.sa_handler = on_ending_signal;
    action.sa_mask = ending_signal_set(); // one restore at a time
    for (int i = 0; i < kSignalCount; ++i) {
        struct sigaction previous {};
        sigaction(kEndingSignals[i], nullptr, &previous);
        session.installed[i] = false;
        if (previous.sa_handler == SIG_IGN) {
            continue; // ignored before (nohup, a background job): stays ignored
        }
        session.previous[i] = previous;
        session.installed[i] = sigaction(kEndingSignals[i], &action, nullptr) == 0;
    }
    struct sigaction winch {};
    winch.sa_handler = on_resize;
    winch.sa_flags = SA_RESTART;
    sigemptyset(&winch.sa_mask);
    sigaction(SIGWINCH, &winch, &session.previous_winch);
}

void remove_handlers() {
    for (int i = 0; i < kSignalCount; ++i) {
        if (session.installed[i]) {
            sigaction(kEndingSignals[i], &session.previous[i], nullptr);
            session.installed[i] = false;
        }
    }
    sigaction(SIGWINCH, &session.previous_winch, nullptr);
}

} // namespace

bool write_with_timeout(int fd, const char* bytes, std::size_t size, int timeout_ms) {
    constexpr int kStepMs = 50;
    int waited = 0;
    while (size > 0) {
        const ssize_t n = write(fd, bytes, size);
        if (n > 0) {
            bytes += n;
            size -= static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            return false;
        }
        if (waited >= timeout_ms) {
            return false;
        }
        pollfd room{fd, POLLOUT, 0};
        poll(&room, 1, kStepMs);
        waited += kStepMs;
    }
    return true;
}

bool enter_terminal_session(int fd, const std::string& greeting, std::string& error) {
    if (session.open != 0) {
        error = "the terminal is already in use";
        return false;
    }
    termios saved{};
    if (tcgetattr(fd, &saved) != 0) {
        error = std::string("cannot read the terminal's modes: ") + std::strerror(errno);
        return false;
    }
    termios raw = saved;
    raw.c_iflag &=
        ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    // The frames hold no newlines or tabs to translate; without output processing the kernel
    // passes them on as they are instead of looking at every byte.
    raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;

    session.fd = fd;
    session.saved = saved;
    session.kitty_on = 0;
    session.images = 0;
    resized = 0;
    // The handlers go in before the modes change, so there is no moment in which a signal
    // would leave the terminal changed.
    const sigset_t ending = ending_signal_set();
    sigset_t before;
    sigprocmask(SIG_BLOCK, &ending, &before);
    install_handlers();
    session.open = 1;
    if (tcsetattr(fd, TCSANOW, &raw) != 0) {
        error = std::string("cannot set the terminal's modes: ") + std::strerror(errno);
        session.open = 0;
        tcsetattr(fd, TCSANOW, &saved);
        remove_handlers();
        sigprocmask(SIG_SETMASK, &before, nullptr);
        return false;
    }
    tcflush(fd, TCIFLUSH); // the rest of the menu's line never reaches the keyboard
    write_with_timeout(fd, kEnterSequence, sizeof kEnterSequence - 1, kLeaveTimeoutMs);
    write_with_timeout(fd, greeting.data(), greeting.size(), kLeaveTimeoutMs);
    sigprocmask(SIG_SETMASK, &before, nullptr);
    return true;
}

void note_kitty_keyboard_on() {
    const sigset_t ending = ending_signal_set();
    sigset_t before;
    sigprocmask(SIG_BLOCK, &ending, &before);
    session.kitty_on = 1;
    sigprocmask(SIG_SETMASK, &before, nullptr);
}

void note_images_on(SessionImages images) {
    const sigset_t ending = ending_signal_set();
    sigset_t before;
    sigprocmask(SIG_BLOCK, &ending, &before);
    session.images = static_cast<int>(images);
    sigprocmask(SIG_SETMASK, &before, nullptr);
}

void leave_terminal_session() {
    const sigset_t ending = ending_signal_set();
    sigset_t before;
    sigprocmask(SIG_BLOCK, &ending, &before);
    if (session.open != 0) {
        session.open = 0;
        restore_terminal();
        remove_handlers();
    }
    // A signal that came meanwhile is delivered here, with the handlers of before.
    sigprocmask(SIG_SETMASK, &before, nullptr);
}

bool take_terminal_resize() {
    if (resized == 0) {
        return false;
    }
    resized = 0;
    return true;
}

} // namespace ca32k
