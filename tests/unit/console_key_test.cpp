// The console on a terminal (a pseudo-terminal as standard input). "Press any key to halt:":
// only a key pressed after the prompt counts, and it is taken whole, so nothing is left for the
// shell. The menu's answer on a terminal left in raw mode: Enter ends it, Ctrl+C interrupts.
#include "platform/pc/console.h"
#include "support/pseudo_terminal.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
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
        EXPECT_GE(pty_.slave, 0);
        fcntl(pty_.master, F_SETFL, O_NONBLOCK);
        saved_in_ = dup(STDIN_FILENO);
        dup2(pty_.slave, STDIN_FILENO);
    }
    ~TerminalInput() {
        dup2(saved_in_, STDIN_FILENO);
        close(saved_in_);
    }
    TerminalInput(const TerminalInput&) = delete;
    TerminalInput& operator=(const TerminalInput&) = delete;

    // As a program killed in raw mode leaves it: no line editing, echo, CR-to-NL or signals.
    void make_raw() const {
        termios modes{};
        tcgetattr(pty_.slave, &modes);
        cfmakeraw(&modes);
        tcsetattr(pty_.slave, TCSANOW, &modes);
    }
    void type(const std::string& bytes) const {
        EXPECT_EQ(write(pty_.master, bytes.data(), bytes.size()),
                  static_cast<ssize_t>(bytes.size()));
    }
    bool line_editing() const {
        termios modes{};
        tcgetattr(pty_.slave, &modes);
        return (modes.c_lflag & ICANON) != 0;
    }
    // True once the terminal has echoed `byte`: everything typed up to it has arrived.
    bool echoed(char byte) {
        char buffer[256];
        ssize_t n = 0;
        while ((n = read(pty_.master, buffer, sizeof buffer)) > 0) {
            echo_.append(buffer, static_cast<std::size_t>(n));
        }
        return echo_.find(byte) != std::string::npos;
    }
    // Whatever was typed and not read, complete lines or not.
    std::string unread() const {
        return testing::unread_input(pty_.slave, [&](const std::string& bytes) { type(bytes); });
    }

  private:
    testing::PseudoTerminal pty_;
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

namespace ca32k {
namespace {

// The answer read on another thread, so that a read that never ends fails the test, not hangs.
struct AnswerRead {
    bool returned = false;
    bool read = false;
    int value = -7;
};

AnswerRead read_answer_typed(TerminalInput& terminal, const std::string& typed) {
    std::atomic<bool> returned{false};
    AnswerRead answer;
    std::thread reader([&] {
        answer.read = console_read_menu_answer(answer.value);
        returned = true;
    });
    terminal.type(typed);
    answer.returned = wait_until([&] { return returned.load(); });
    if (!answer.returned) {
        terminal.type("\n"); // let the reader end
    }
    reader.join();
    return answer;
}

TEST(ConsoleMenuAnswer, OnATerminalInRawModeEnterEndsTheAnswer) {
    const struct {
        const char* typed;
        bool read;
        int value;
        const char* left; // for whoever reads the terminal next
    } cases[] = {
        {"2\r", true, 2, ""},         {"\r\r 3\r", true, 3, ""}, {"2abc\rnext", true, 2, "next"},
        {"x\r1\r", false, -7, "1\r"}, {"1\n", true, 1, ""},
    };
    for (const auto& c : cases) {
        TerminalInput terminal;
        terminal.make_raw();
        const AnswerRead answer = read_answer_typed(terminal, c.typed);
        EXPECT_TRUE(answer.returned) << "'" << c.typed << "' was never taken as an answer";
        EXPECT_EQ(answer.read, c.read) << c.typed;
        EXPECT_EQ(answer.value, c.value) << c.typed;
        EXPECT_EQ(terminal.unread(), c.left) << c.typed;
    }
}

std::atomic<int> interrupts{0};
void count_interrupt(int) {
    ++interrupts;
}

// With the terminal's signals off, its Ctrl+C arrives as a byte: it raises SIGINT as the
// terminal would have (here caught, so the read goes on and takes it as no number).
TEST(ConsoleMenuAnswer, CtrlCOnATerminalInRawModeIsAnInterrupt) {
    struct sigaction counting {};
    counting.sa_handler = count_interrupt;
    struct sigaction saved {};
    sigaction(SIGINT, &counting, &saved);
    interrupts = 0;
    {
        TerminalInput terminal;
        terminal.make_raw();
        const AnswerRead answer = read_answer_typed(terminal, "\x03\r");
        EXPECT_TRUE(answer.returned);
        EXPECT_FALSE(answer.read);
        EXPECT_EQ(interrupts, 1);
    }
    {
        // From a pipe it is just a byte that is not a number.
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        ASSERT_EQ(write(fds[1], "\x03\n", 2), 2);
        close(fds[1]);
        const int saved_in = dup(STDIN_FILENO);
        dup2(fds[0], STDIN_FILENO);
        close(fds[0]);
        int value = 0;
        EXPECT_FALSE(console_read_menu_answer(value));
        dup2(saved_in, STDIN_FILENO);
        close(saved_in);
        EXPECT_EQ(interrupts, 1);
    }
    sigaction(SIGINT, &saved, nullptr);
}

} // namespace
} // namespace ca32k
