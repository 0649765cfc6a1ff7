#include "platform/terminal/terminal_session.h"

#include "platform/terminal/held_output.h"
#include "platform/terminal/image_file.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <pthread.h>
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

// The signals a thread causes itself: their handler must run on that thread.
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};

enum SessionState : int { kClosed, kOpen, kClosing };

// Everything the signal handlers read is set before they are installed and not changed while
// they are, except the atomics. The handlers may run on one thread while another writes to the
// terminal: the flags are atomics (lock-free, so usable in a handler), and a handler that gives
// the terminal back first waits for the writes in progress (`writers`), each of which looked at
// the flags before it began.
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<unsigned>::is_always_lock_free);
struct Session {
    std::atomic<int> state{kClosed};
    std::atomic<int> shown{0}; // in graphics mode now, not given back for a stop
    std::atomic<int> writers{0};
    std::atomic<unsigned> epoch{0};
    std::atomic<int> watcher{-1}; // an eventfd told of changes made by signals
    int fd = -1;
    // The frames' own descriptor of the terminal (a duplicate of `fd`), and /dev/null, which
    // takes its place once the terminal is given back for good; -1 without them.
    int frames_fd = -1;
    int null_fd = -1;
    termios saved{};
    termios raw{};
    std::atomic<int> kitty_on{0};
    std::atomic<int> images{0}; // a SessionImages
    bool handlers_installed = false;
    struct sigaction previous[kSignalCount] = {};
    bool installed[kSignalCount] = {};
    struct sigaction previous_winch = {};
    struct sigaction previous_stop = {};
    bool stop_installed = false;
    struct sigaction previous_continue = {};
};

Session session;
std::atomic<int> resized{0};

// Async-signal-safe, as is everything the handlers call: only write, poll, tcsetattr, tcflush,
// dup2, lseek, read, close, unlink, sigaction, sigprocmask, sigpending, raise and lock-free
// atomics.
void notify_watcher() {
    const int fd = session.watcher.load();
    if (fd >= 0) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = write(fd, &one, sizeof one);
    }
}

// Set by block_session_signals_in_this_thread: the only handlers that can run on this thread are
// those of the crash signals. Its writes then hold no signals off; `writing_here` tells such a
// handler that it interrupted one of them, which it must not wait for.
thread_local bool session_signals_held_off_here = false;
thread_local volatile std::sig_atomic_t writing_here = 0;

// The writes to the terminal are non-blocking: one in progress ends at once (but the one this
// handler's thread was interrupted in, which goes on once the handler is done).
void wait_for_writers() {
    const int own = writing_here != 0 ? 1 : 0;
    for (int waited = 0; session.writers.load() > own && waited < kLeaveTimeoutMs; ++waited) {
        poll(nullptr, 0, 1);
    }
}

// Call with `shown` or `state` already changed, so that no new write begins.
void give_back_terminal() {
    wait_for_writers();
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

// From the background this stops the process (SIGTTOU) until it is in the foreground again.
// After a SIGSTOP the picture may still be on its way: it is held off meanwhile, and what is
// left of it is refused afterwards (the epoch changes).
void take_terminal_again() {
    session.shown.store(0);
    wait_for_writers();
    tcsetattr(session.fd, TCSANOW, &session.raw);
    write_with_timeout(session.fd, kEnterSequence, sizeof kEnterSequence - 1, kLeaveTimeoutMs);
    if (session.kitty_on != 0) {
        write_with_timeout(session.fd, kKittyKeyboardOn, sizeof kKittyKeyboardOn - 1,
                           kLeaveTimeoutMs);
    }
    session.epoch.fetch_add(1);
    session.shown.store(1);
    notify_watcher();
}

// For good: the terminal as it was, and standard output back. Once, by whichever thread or
// handler comes first; one that comes meanwhile waits until that is done, so that a signal
// that ends the process does not end it halfway through the restore.
void close_session() {
    int open = kOpen;
    if (!session.state.compare_exchange_strong(open, kClosing)) {
        for (int waited = 0; session.state.load() == kClosing && waited < 2 * kLeaveTimeoutMs;
             ++waited) {
            poll(nullptr, 0, 1);
        }
        return;
    }
    session.shown.store(0);
    if (session.frames_fd >= 0 && session.null_fd >= 0) {
        // A write this handler interrupted on its own thread goes on once the handler is done, if
        // it returns: into /dev/null then, never after the restore.
        dup2(session.null_fd, session.frames_fd);
    }
    give_back_terminal();
    remove_image_files_now(); // the kitty image's file, if it has one
    release_standard_output();
    session.state.store(kClosed);
    notify_watcher();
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
    if (session.state.load() != kClosed) {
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
    if (session.state.load() == kOpen && session.shown.exchange(0) != 0) {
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
    if (session.state.load() == kOpen && session.shown.load() == 0 &&
        sigismember(&pending, SIGCONT) == 0) {
        take_terminal_again();
    }
    errno = saved_errno;
}

// After SIGTSTP, or SIGSTOP that could not be caught: whatever the shell did with the terminal
// meanwhile, it is in graphics mode again.
void on_continue(int) {
    const int saved_errno = errno;
    if (session.state.load() == kOpen) {
        take_terminal_again();
    }
    errno = saved_errno;
}

void on_resize(int) {
    const int saved_errno = errno;
    resized.store(1);
    notify_watcher();
    errno = saved_errno;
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

void close_frames_descriptors() {
    for (int* fd : {&session.frames_fd, &session.null_fd}) {
        if (*fd >= 0) {
            close(*fd);
            *fd = -1;
        }
    }
}

// Both or neither: without them the frames go to `fd` with the signals held off at each write.
void open_frames_descriptors() {
    close_frames_descriptors();
    session.frames_fd = fcntl(session.fd, F_DUPFD_CLOEXEC, 0);
    session.null_fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (session.frames_fd < 0 || session.null_fd < 0) {
        close_frames_descriptors();
    }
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
    if (session.state.load() != kClosed) {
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
    session.kitty_on.store(0);
    session.images.store(0);
    resized.store(0);
    install_handlers();
    session.state.store(kOpen);
    session.shown.store(1);
    if (tcsetattr(fd, TCSANOW, &raw) != 0) {
        error = std::string("cannot set the terminal's modes: ") + std::strerror(errno);
        session.state.store(kClosed);
        session.shown.store(0);
        tcsetattr(fd, TCSANOW, &saved);
        remove_handlers();
        return false;
    }
    tcflush(fd, TCIFLUSH); // the rest of the menu's line never reaches the keyboard
    open_frames_descriptors();
    hold_standard_output(fd);
    write_with_timeout(fd, kEnterSequence, sizeof kEnterSequence - 1, kLeaveTimeoutMs);
    write_with_timeout(fd, greeting.data(), greeting.size(), kLeaveTimeoutMs);
    return true;
}

void note_kitty_keyboard_on() {
    session.kitty_on.store(1);
}

void note_images_on(SessionImages images) {
    session.images.store(static_cast<int>(images));
}

void watch_terminal_session(int event_fd) {
    session.watcher.store(event_fd);
}

void block_session_signals_in_this_thread() {
    sigset_t set = session_signal_set();
    sigaddset(&set, SIGWINCH);
    for (int signal_number : kCrashSignals) {
        sigdelset(&set, signal_number);
    }
    session_signals_held_off_here = pthread_sigmask(SIG_BLOCK, &set, nullptr) == 0;
}

void leave_terminal_session() {
    {
        const SessionSignalsBlocked blocked;
        if (session.state.load() != kClosed) {
            close_session();
        }
        if (session.handlers_installed) {
            remove_handlers();
        }
        session.watcher.store(-1);
        close_frames_descriptors();
        // A signal that came meanwhile is delivered as the block ends, with the handlers of
        // before.
    }
    close_held_output();
}

bool terminal_session_open() {
    return session.state.load() == kOpen;
}

unsigned terminal_session_epoch() {
    return session.epoch.load();
}

// The count of writers goes up before the flags are looked at, and a handler changes a flag
// before it waits for the count to be 0: either the write sees the flag changed, or the handler
// sees the write and waits for it (all of them sequentially consistent). A handler on the
// writing thread itself (only a crash signal's, where the thread holds the others off) cannot
// wait for it: it points the frames' descriptor at /dev/null before it restores the terminal.
ssize_t write_to_terminal_session(const char* bytes, std::size_t size, unsigned epoch) {
    const bool unmasked = session_signals_held_off_here && session.frames_fd >= 0;
    std::optional<SessionSignalsBlocked> blocked; // no handler on this thread while it writes
    if (!unmasked) {
        blocked.emplace();
    }
    session.writers.fetch_add(1);
    writing_here = 1;
    ssize_t written = -1;
    if (session.state.load() != kOpen) {
        errno = EPIPE;
    } else if (session.shown.load() == 0) {
        errno = EAGAIN;
    } else if (session.epoch.load() != epoch) {
        errno = ESTALE; // looked at after `shown`, which is set again only after the epoch
    } else {
        written = write(session.frames_fd >= 0 ? session.frames_fd : session.fd, bytes, size);
    }
    writing_here = 0;
    session.writers.fetch_sub(1);
    return written;
}

bool take_terminal_resize() {
    return resized.exchange(0) != 0;
}

} // namespace ca32k
