// "Press any key to halt:" on a terminal (a pseudo-terminal as standard input): only a key
// pressed after the prompt counts, and it is taken whole, so nothing is left for the shell.
#include "platform/pc/console.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace ca32k {
namespace {

using testing::wait_until;

// A pseudo-terminal whose other end is standard input while it lives.
class TerminalInput {
  public:
    TerminalInput() {
        master_ = posix_openpt(O_RDWR | O_NOCTTY);
        EXPECT_GE(master_, 0);
        fcntl(master_, F_SETFL, O_NONBLOCK);
        EXPECT_EQ(grantpt(master_), 0);
        EXPECT_EQ(unlockpt(master_), 0);
        terminal_ = open(ptsname(master_), O_RDWR | O_NOCTTY);
        EXPECT_GE(terminal_, 0);
        saved_in_ = dup(STDIN_FILENO);
        dup2(terminal_, STDIN_FILENO);
    }
    ~TerminalInput() {
        dup2(saved_in_, STDIN_FILENO);
        close(saved_in_);
        close(terminal_);
        close(master_);
    }
    TerminalInput(const TerminalInput&) = delete;
    TerminalInput& operator=(const TerminalInput&) = delete;

    void type(const std::string& bytes) const {
        EXPECT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    bool line_editing() const {
        termios modes{};
        tcgetattr(terminal_, &modes);
        return (modes.c_lflag & ICANON) != 0;
    }
    // True once the terminal has echoed `byte`: everything typed up to it has arrived.
    bool echoed(char byte) {
        char buffer[256];
        ssize_t n = 0;
        while ((n = read(master_, buffer, sizeof buffer)) > 0) {
            echo_.append(buffer, static_cast<std::size_t>(n));
        }
        return echo_.find(byte) != std::string::npos;
    }
    // Whatever was typed and not read, complete lines or not.
    std::string unread() const {
        termios saved{};
        tcgetattr(terminal_, &saved);
        termios raw = saved;
        raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
        raw.c_cc[VMIN] = 0;
        raw.c_cc[VTIME] = 0;
        tcsetattr(terminal_, TCSANOW, &raw);
        std::string left;
        char buffer[256];
        ssize_t n = 0;
        while ((n = read(terminal_, buffer, sizeof buffer)) > 0) {
            left.append(buffer, static_cast<std::size_t>(n));
        }
        tcsetattr(terminal_, TCSANOW, &saved);
        return left;
    }

  private:
    int master_ = -1;
    int terminal_ = -1;
    int saved_in_ = -1;
    std::string echo_;
};

TEST(ConsoleKey, DropsWhatWasTypedBeforeAndTakesTheWholeKey) {
    const struct {
        const char* before; // typed before the prompt, partly without Enter
        const char* key;
    } cases[] = {
        {"", "x"},        {"\n", "x"}, {"bc", "x"}, {"2abc\nd", "\x1b[15~"}, // F5
        {"", "\x1b"},                                                        // Esc
        {"", "\x1bOP"},                                                      // F1
        {"", "\xc3\xa9"},                                                    // a character in UTF-8
    };
    for (const auto& c : cases) {
        TerminalInput terminal;
        const std::string before = c.before;
        terminal.type(before);
        ASSERT_TRUE(before.empty() || wait_until([&] { return terminal.echoed(before.back()); }));
        std::atomic<bool> returned{false};
        std::thread reader([&] {
            console_read_key();
            returned = true;
        });
        // Line editing goes off together with the drop of the earlier input.
        EXPECT_TRUE(wait_until([&] { return !terminal.line_editing() || returned; }));
        EXPECT_FALSE(returned) << "returned on '" << c.before << "' typed before the prompt";
        terminal.type(c.key);
        EXPECT_TRUE(wait_until([&] { return returned.load(); })) << "the key was not taken";
        if (!returned) {
            terminal.type("\n"); // let the reader end
        }
        reader.join();
        EXPECT_EQ(terminal.unread(), "") << "left for the shell after '" << c.key << "'";
        EXPECT_TRUE(terminal.line_editing()) << "the terminal's modes are back";
    }
}

} // namespace
} // namespace ca32k
