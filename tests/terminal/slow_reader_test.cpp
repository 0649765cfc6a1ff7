// A terminal that takes the program's output far more slowly than the frames come (a slow link):
// frames are dropped, never queued, so the sweeps keep their pace and keys are still taken at
// once. The terminal is a pseudo-terminal whose reader here takes a few hundred bytes at a time
// with a pause between, about 12 KB a second against the 30 KB of every 60x20 frame.
#include "support/child_process.h"
#include "support/occurrences.h"
#include "support/read_file.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <poll.h>
#include <string>
#include <sys/ioctl.h>
#include <thread>
#include <unistd.h>

namespace ca32k::testing {
namespace {

using namespace std::chrono_literals;

constexpr std::size_t kChunk = 256;
constexpr int kPauseMs = 20; // between two chunks: the reader's rate, not a wait on anything

// The terminal's side of a pseudo-terminal of 60x20 cells, read slowly on a thread of its own.
class SlowTerminal {
  public:
    SlowTerminal() {
        master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) {
            return;
        }
        const winsize size{20, 60, 0, 0};
        ioctl(master_, TIOCSWINSZ, &size);
        slave_path_ = ptsname(master_);
        reader_ = std::thread([this] { read_slowly(); });
    }
    ~SlowTerminal() {
        stop_ = true;
        if (reader_.joinable()) {
            reader_.join();
        }
        if (master_ >= 0) {
            close(master_);
        }
    }
    SlowTerminal(const SlowTerminal&) = delete;
    SlowTerminal& operator=(const SlowTerminal&) = delete;

    const std::string& slave_path() const { return slave_path_; }
    void type(const std::string& keys) const {
        [[maybe_unused]] const ssize_t n = write(master_, keys.data(), keys.size());
    }
    std::size_t bytes_read() const { return read_.load(); }
    std::string output() const {
        const std::lock_guard lock(mutex_);
        return output_;
    }

  private:
    void read_slowly() {
        char bytes[kChunk];
        while (!stop_) {
            pollfd readable{master_, POLLIN, 0};
            if (poll(&readable, 1, kPauseMs) <= 0) {
                continue;
            }
            const ssize_t n = read(master_, bytes, sizeof bytes);
            if (n > 0) {
                const std::lock_guard lock(mutex_);
                output_.append(bytes, static_cast<std::size_t>(n));
                read_ += static_cast<std::size_t>(n);
            }
            poll(nullptr, 0, kPauseMs);
        }
    }

    int master_ = -1;
    std::string slave_path_;
    std::thread reader_;
    std::atomic<bool> stop_{false};
    std::atomic<std::size_t> read_{0};
    mutable std::mutex mutex_;
    std::string output_;
};

ChildOptions in_terminal(const SlowTerminal& terminal, std::vector<std::string> command,
                         const std::string& log) {
    ChildOptions options;
    options.command = std::move(command);
    options.output_path = terminal.slave_path(); // the device draws on standard output's terminal
    options.error_path = log;
    options.set_env = {{"TERM", "xterm-256color"},
                       {"CA32K_DEVICE", "terminal"},
                       {"CA32K_GRAPHICS", "blocks"},
                       {"CA32K_COLORS", "truecolor"}};
    options.unset_env = {"CA32K_RATE", "COLORTERM", "TMUX"};
    return options;
}

std::string temporary_log(const char* name) {
    return (std::filesystem::temp_directory_path() /
            (std::string("ca32k-slow-") + name + "-" + std::to_string(getpid()) + ".log"))
        .string();
}

// 240 generations at 60 a second are 4 s of sweeps; each shown would take the reader some 10
// minutes. They end long before that, and far fewer frames than generations reached the
// terminal.
TEST(SlowTerminal, FramesAreDroppedAndTheSweepsKeepThePace) {
    SlowTerminal terminal;
    ASSERT_FALSE(terminal.slave_path().empty());
    const std::string log = temporary_log("render");
    ChildProcess render(in_terminal(terminal,
                                    {CA32K_RENDER_BINARY, "--mode", "1", "--seed", "3",
                                     "--generations", "240", "--rate", "60", "--view", "--bench"},
                                    log));
    ASSERT_TRUE(render.started());
    EXPECT_EQ(render.wait_for_exit(60s), 0) << read_file(log);
    ASSERT_TRUE(wait_until([&] {
        return terminal.output().find("with the device") != std::string::npos;
    })) << "the bench line after the picture";
    const std::string output = terminal.output();
    // The picture's first row is the terminal's second: a frame moves there once.
    const std::size_t frames = occurrences(output, "\x1b[2;");
    EXPECT_GE(frames, 1u);
    EXPECT_LT(frames, 60u) << "of 240 generations";
    const std::size_t line = output.find("bench: with the device");
    std::printf("%zu frames shown of 240 generations; %s", frames,
                output.substr(line, output.find('\n', line) - line + 1).c_str());
    std::filesystem::remove(log);
}

// While frames wait for the terminal, a key still acts at once: Esc ends the program.
TEST(SlowTerminal, KeysAreTakenAtOnceWhileTheTerminalIsBehind) {
    SlowTerminal terminal;
    ASSERT_FALSE(terminal.slave_path().empty());
    const std::string log = temporary_log("ca32k");
    ChildProcess program(in_terminal(terminal, {CA32K_BINARY, "/V1"}, log));
    ASSERT_TRUE(program.started());
    // Two frames' worth read: by then the writer has long been behind.
    ASSERT_TRUE(wait_until([&] { return terminal.bytes_read() > 64 * 1024; }, 30s))
        << read_file(log);
    EXPECT_TRUE(program.running());
    terminal.type("\x1b");
    EXPECT_EQ(program.wait_for_exit(15s), 0) << "Esc was not taken while the terminal was behind";
    std::filesystem::remove(log);
}

} // namespace
} // namespace ca32k::testing
