#include "platform/terminal/terminal_session.h"

#include "platform/terminal/held_output.h"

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
// they are, except the flags, which are changed with the session's signals blocked.
struct Session {
    volatile std::sig_atomic_t open = 0;
    volatile std::sig_atomic_t shown = 0; // in graphics mode now, not given back for a stop
    int fd = -1;
    termios saved{};
    termios raw{};
    volatile std::sig_atomic_t kitty_on = 0;
    volatile std::sig_atomic_t images = 0; // a SessionImages
    bool handlers_installed = false;
    struct sigaction previous[kSignalCount] = {};
    bool installed[kSignalCount] = {};
    struct sigaction previous_winch = {};
    struct sigaction previous_stop = {};
    bool stop_installed = false;
    struct sigaction previous_continue = {};
};

Session session;
volatile std::sig_atomic_t resized = 0;
volatile std::sig_atomic_t taken_again = 0;

// Async-signal-safe, as is everything the handlers call: only write, poll, tcsetattr, tcflush,
// dup2, lseek, read, close, sigaction, sigprocmask, sigpending and raise.
void give_back_terminal() {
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
    session.shown = 0;
}

// From the background this stops the process (SIGTTOU) until it is in the foreground again.
void take_terminal_again() {
    tcsetattr(session.fd, TCSANOW, &session.raw);
    write_with_timeout(session.fd, kEnterSequence, sizeof kEnterSequence - 1, kLeaveTimeoutMs);
    if (session.kitty_on != 0) {
        write_with_timeout(session.fd, kKittyKeyboardOn, sizeof kKittyKeyboardOn - 1,
                           kLeaveTimeoutMs);
    }
    session.shown = 1;
    taken_again = 1;
}

// For good: the terminal as it was, and standard output back.
void close_session() {
    session.open = 0;
    give_back_terminal();
    release_standard_output();
}

sigset_t session_signal_set() {
    sigset_t set;
    sigemptyset(&set);
    for (int signal_number : kEndingSignals) {
        sigaddset(&set, signal_number);
    }
    sigaddset(&set, SIGTSTP);
    sigaddset(&set, SIGCONT);
    return set;
}

void on_ending_signal(int signal_number) {
    const int saved_errno = errno;
    if (session.open != 0) {
        close_session();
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

void on_stop(int);

void install_stop_handler() {
    struct sigaction action {};
    action.sa_handler = on_stop;
    action.sa_mask = session_signal_set(); // SIGCONT's handler runs once this one is done
    sigaction(SIGTSTP, &action, nullptr);
}

// Stops as SIGTSTP does by default, with the terminal given back meanwhile.
void on_stop(int) {
    const int saved_errno = errno;
    if (session.open != 0 && session.shown != 0) {
        give_back_terminal();
    }
    struct sigaction stop_now {};
    stop_now.sa_handler = SIG_DFL;
    sigemptyset(&stop_now.sa_mask);
    sigaction(SIGTSTP, &stop_now, nullptr);
    raise(SIGTSTP); // pending: SIGTSTP is blocked while its handler runs
    sigset_t stop_signal;
    sigemptyset(&stop_signal);
    sigaddset(&stop_signal, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &stop_signal, nullptr); // the process stops here
    sigprocmask(SIG_BLOCK, &stop_signal, nullptr);
    install_stop_handler();
    // Continued: SIGCONT's handler, pending until this one returns, takes the terminal again.
    // Without it the stop was discarded (an orphaned process group) and the terminal is taken
    // again here.
    sigset_t pending;
    sigpending(&pending);
    if (session.open != 0 && session.shown == 0 && sigismember(&pending, SIGCONT) == 0) {
        take_terminal_again();
    }
    errno = saved_errno;
}

// After SIGTSTP, or SIGSTOP that could not be caught: whatever the shell did with the terminal
// meanwhile, it is in graphics mode again.
void on_continue(int) {
    const int saved_errno = errno;
    if (session.open != 0) {
        take_terminal_again();
    }
    errno = saved_errno;
}

void on_resize(int) {
    resized = 1;
}

void install_handlers() {
    struct sigaction action {};
    action.sa_handler = on_ending_signal;
    action.sa_mask = session_signal_set(); // one restore at a time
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

    sigaction(SIGTSTP, nullptr, &session.previous_stop);
    session.stop_installed = session.previous_stop.sa_handler != SIG_IGN;
    if (session.stop_installed) {
        install_stop_handler();
    }
    struct sigaction continued {};
    continued.sa_handler = on_continue;
    continued.sa_mask = session_signal_set();
    sigaction(SIGCONT, &continued, &session.previous_continue);
    session.handlers_installed = true;
}

void remove_handlers() {
    for (int i = 0; i < kSignalCount; ++i) {
        if (session.installed[i]) {
            sigaction(kEndingSignals[i], &session.previous[i], nullptr);
            session.installed[i] = false;
        }
    }
    sigaction(SIGWINCH, &session.previous_winch, nullptr);
    if (session.stop_installed) {
        sigaction(SIGTSTP, &session.previous_stop, nullptr);
        session.stop_installed = false;
    }
    sigaction(SIGCONT, &session.previous_continue, nullptr);
    session.handlers_installed = false;
}

// With the session's signals held off, so that no handler runs meanwhile.
class SessionSignalsBlocked {
  public:
    SessionSignalsBlocked() {
        const sigset_t set = session_signal_set();
        sigprocmask(SIG_BLOCK, &set, &before_);
    }
    ~SessionSignalsBlocked() { sigprocmask(SIG_SETMASK, &before_, nullptr); }
    SessionSignalsBlocked(const SessionSignalsBlocked&) = delete;
    SessionSignalsBlocked& operator=(const SessionSignalsBlocked&) = delete;

  private:
    sigset_t before_{};
};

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

    // The handlers go in before the modes change, so there is no moment in which a signal
    // would leave the terminal changed.
    const SessionSignalsBlocked blocked;
    if (session.handlers_installed) {
        remove_handlers(); // left by a session that a signal closed
    }
    session.fd = fd;
    session.saved = saved;
    session.raw = raw;
    session.kitty_on = 0;
    session.images = 0;
    resized = 0;
    taken_again = 0;
    install_handlers();
    session.open = 1;
    session.shown = 1;
    if (tcsetattr(fd, TCSANOW, &raw) != 0) {
        error = std::string("cannot set the terminal's modes: ") + std::strerror(errno);
        session.open = 0;
        session.shown = 0;
        tcsetattr(fd, TCSANOW, &saved);
        remove_handlers();
        return false;
    }
    tcflush(fd, TCIFLUSH); // the rest of the menu's line never reaches the keyboard
    hold_standard_output(fd);
    write_with_timeout(fd, kEnterSequence, sizeof kEnterSequence - 1, kLeaveTimeoutMs);
    write_with_timeout(fd, greeting.data(), greeting.size(), kLeaveTimeoutMs);
    return true;
}

void note_kitty_keyboard_on() {
    const SessionSignalsBlocked blocked;
    session.kitty_on = 1;
}

void note_images_on(SessionImages images) {
    const SessionSignalsBlocked blocked;
    session.images = static_cast<int>(images);
}

void leave_terminal_session() {
    {
        const SessionSignalsBlocked blocked;
        if (session.open != 0) {
            close_session();
        }
        if (session.handlers_installed) {
            remove_handlers();
        }
        // A signal that came meanwhile is delivered as the block ends, with the handlers of
        // before.
    }
    close_held_output();
}

bool terminal_session_open() {
    return session.open != 0;
}

ssize_t write_to_terminal_session(const char* bytes, std::size_t size) {
    const SessionSignalsBlocked blocked;
    if (session.open == 0) {
        errno = EPIPE;
        return -1;
    }
    if (session.shown == 0) {
        errno = EAGAIN;
        return -1;
    }
    return write(session.fd, bytes, size);
}

bool take_terminal_resize() {
    if (resized == 0) {
        return false;
    }
    resized = 0;
    return true;
}

bool take_terminal_taken_again() {
    if (taken_again == 0) {
        return false;
    }
    taken_again = 0;
    return true;
}

} // namespace ca32k
