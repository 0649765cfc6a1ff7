// The terminal session with a thread that writes to the terminal (a pseudo-terminal here), as the
// terminal device's own thread does, while the session's signals arrive on the main thread: once
// a signal has given the terminal back, nothing more of the frames goes out, and the rest of a
// frame meant for the screen from before a stop is dropped when the terminal is taken again.
//
// Linked with -Wl,--wrap=write: the frames' writes are held up for a moment on their way into
// the system call, after the session has looked at its flags, which is where a restore on
// another thread would slip in before them.
#include "platform/terminal/terminal_session.h"
#include "platform/terminal/terminal_writer.h"
#include "support/pseudo_terminal.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <string>
#include <thread>
#include <unistd.h>

extern "C" ssize_t __real_write(int fd, const void* bytes, std::size_t size);

namespace ca32k {
namespace {

std::atomic<bool> slow_frames{false};

} // namespace
} // namespace ca32k

// The frames are all 'x'; the session's own sequences start with Esc.
extern "C" ssize_t __wrap_write(int fd, const void* bytes, std::size_t size) {
    if (ca32k::slow_frames.load() && size > 0 && *static_cast<const char*>(bytes) == 'x') {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return __real_write(fd, bytes, size);
}

namespace ca32k {
namespace {

constexpr char kLeft[] = "\x1b[?1049l";
constexpr char kEntered[] = "\x1b[?1049h";

struct Pty : testing::PseudoTerminal {
    Pty() : PseudoTerminal(O_NONBLOCK) {}

    // Everything the terminal has been sent that has come through within `quiet_ms` of quiet.
    void drain(std::string& into, int quiet_ms = 0) const {
        char bytes[65536];
        for (;;) {
            const ssize_t n = read(master, bytes, sizeof bytes);
            if (n > 0) {
                into.append(bytes, static_cast<std::size_t>(n));
                continue;
            }
            pollfd readable{master, POLLIN, 0};
            if (quiet_ms == 0 || poll(&readable, 1, quiet_ms) <= 0) {
                return;
            }
        }
    }
};

volatile std::sig_atomic_t caught = 0;
void note_signal(int) {
    caught = 1;
}

// The program's own handler of the signal, to which the session hands it on after the restore,
// as ca32k-render's is: the process goes on.
class CaughtSignal {
  public:
    explicit CaughtSignal(int signal_number) : signal_number_(signal_number) {
        struct sigaction action {};
        action.sa_handler = note_signal;
        sigemptyset(&action.sa_mask);
        sigaction(signal_number_, &action, &before_);
        caught = 0;
    }
    ~CaughtSignal() { sigaction(signal_number_, &before_, nullptr); }
    CaughtSignal(const CaughtSignal&) = delete;
    CaughtSignal& operator=(const CaughtSignal&) = delete;

  private:
    int signal_number_;
    struct sigaction before_ {};
};

// One round: a thread writes frames to the session while another reads the terminal, and after
// `delay` the signal goes to the main thread or to the writing one. Checks that the program's
// handler had it, that the writes ended, and that nothing was written after the restore.
void signal_while_writing(int signal_number, bool to_writer, std::chrono::microseconds delay,
                          int round) {
    SCOPED_TRACE(::testing::Message() << "round " << round);
    const Pty pty;
    ASSERT_GE(pty.slave, 0);
    slow_frames = true;
    const CaughtSignal caught_here(signal_number);
    std::string error;
    ASSERT_TRUE(enter_terminal_session(pty.slave, "", error)) << error;

    std::atomic<bool> writing{true};
    std::thread writer([&] {
        block_session_signals_in_this_thread();
        const std::string frame(4096, 'x');
        const unsigned epoch = terminal_session_epoch();
        while (write_to_terminal_session(frame.data(), frame.size(), epoch) != -1 ||
               errno != EPIPE) {
        }
        writing = false;
    });
    std::atomic<bool> reading{true};
    std::string sent;
    std::thread reader([&] {
        while (reading) {
            pty.drain(sent, 1);
        }
        pty.drain(sent, 5);
    });
    std::this_thread::sleep_for(delay);
    // Sent to the main thread, its handler runs here.
    pthread_kill(to_writer ? writer.native_handle() : pthread_self(), signal_number);
    writer.join();
    reading = false;
    reader.join();
    leave_terminal_session();
    slow_frames = false;

    EXPECT_EQ(caught, 1) << "the signal reached the program's own handler";
    EXPECT_FALSE(writing);
    const std::size_t restored = sent.rfind(kLeft);
    ASSERT_NE(restored, std::string::npos);
    ASSERT_EQ(sent.find('x', restored), std::string::npos) << "written after the restore";
}

TEST(TerminalSessionThreads, NothingIsWrittenAfterASignalGaveTheTerminalBack) {
    for (int round = 0; round < 20; ++round) {
        // Some frames out, the next one on its way.
        signal_while_writing(SIGTERM, false, std::chrono::microseconds(3000 + 97 * round), round);
        if (HasFatalFailure()) {
            return;
        }
    }
}

// The writing thread holds off every signal but the crashes, which it must take itself, so its
// writes do not hold them off as well: a crash signal's handler that interrupts one (here a
// SIGTRAP sent to it, which the program catches and goes on) restores the terminal, and the
// write it interrupted, going on afterwards, never reaches the terminal.
TEST(TerminalSessionThreads, NothingIsWrittenAfterACrashSignalOnTheWritingThread) {
    for (int round = 0; round < 10; ++round) {
        // Mostly in the middle of a write, held up on its way into the system call.
        signal_while_writing(SIGTRAP, true, std::chrono::microseconds(3000 + 131 * round), round);
        if (HasFatalFailure()) {
            return;
        }
    }
}

TEST(TerminalSessionThreads, TheRestOfAFrameFromBeforeAStopIsDroppedWhenTakenAgain) {
    const Pty pty;
    ASSERT_GE(pty.slave, 0);
    std::string error;
    ASSERT_TRUE(enter_terminal_session(pty.slave, "", error)) << error;
    std::string sent;
    pty.drain(sent);

    TerminalWriter writer;
    std::string frame(1 << 20, 'x'); // more than the terminal takes at once
    const unsigned epoch = terminal_session_epoch();
    writer.write_frame(frame, epoch);
    ASSERT_TRUE(writer.busy());
    pty.drain(sent);
    raise(SIGCONT); // the terminal is taken again, as after a SIGSTOP: its screen cleared
    EXPECT_NE(terminal_session_epoch(), epoch);
    sent.clear();
    pty.drain(sent, 20);
    EXPECT_NE(sent.find(kEntered), std::string::npos) << "graphics mode again";

    writer.write_control("\x1b[>1u"); // what comes after the frame still goes out
    writer.resume();
    pty.drain(sent, 20);
    EXPECT_FALSE(writer.busy());
    const std::size_t entered = sent.rfind(kEntered);
    EXPECT_EQ(sent.find('x', entered), std::string::npos) << "the rest of the old frame";
    EXPECT_NE(sent.find("\x1b[>1u", entered), std::string::npos);

    std::string next(1000, 'y');
    writer.write_frame(next, terminal_session_epoch());
    pty.drain(sent, 20);
    EXPECT_NE(sent.find(std::string(1000, 'y'), entered), std::string::npos)
        << "a frame for the new screen goes out";
    leave_terminal_session();
    EXPECT_EQ(write_to_terminal_session("z", 1, terminal_session_epoch()), -1);
    EXPECT_EQ(errno, EPIPE);
}

} // namespace
} // namespace ca32k
