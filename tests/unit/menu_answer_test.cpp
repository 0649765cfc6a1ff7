#include "control/graphics_startup.h"
#include "platform/pc/console.h"
#include "platform/pc/console_number.h"
#include "system/globals.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <optional>
#include <string>
#include <unistd.h>

namespace ca32k {
namespace {

enum class InputKind { pipe, file };

// Puts `input` on standard input (a pipe, closed after it, or a file) for the duration of a
// test, and keeps standard output away from the test's own output.
class StandardInput {
  public:
    explicit StandardInput(const std::string& input, InputKind kind = InputKind::pipe) {
        saved_in_ = dup(STDIN_FILENO);
        saved_out_ = dup(STDOUT_FILENO);
        if (kind == InputKind::file) {
            char path[] = "/tmp/ca32k-menu-answer-XXXXXX";
            const int file = mkstemp(path);
            EXPECT_GE(file, 0);
            unlink(path);
            EXPECT_EQ(write(file, input.data(), input.size()), static_cast<ssize_t>(input.size()));
            lseek(file, 0, SEEK_SET);
            dup2(file, STDIN_FILENO);
            close(file);
        } else {
            int fds[2];
            EXPECT_EQ(pipe(fds), 0);
            EXPECT_EQ(write(fds[1], input.data(), input.size()),
                      static_cast<ssize_t>(input.size()));
            close(fds[1]);
            dup2(fds[0], STDIN_FILENO);
            close(fds[0]);
        }
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        close(null);
    }
    ~StandardInput() {
        dup2(saved_in_, STDIN_FILENO);
        dup2(saved_out_, STDOUT_FILENO);
        close(saved_in_);
        close(saved_out_);
    }
    // What is left unread on standard input.
    static std::string rest() {
        std::string left;
        char block[4096];
        for (ssize_t n; (n = read(STDIN_FILENO, block, sizeof block)) > 0;) {
            left.append(block, static_cast<std::size_t>(n));
        }
        return left;
    }

  private:
    int saved_in_ = -1;
    int saved_out_ = -1;
};

// The driver mode DetectVGA32k answers for a menu answer, or nullopt for a choice with which
// it ends the process (with exit code 255, as the process tests see).
std::optional<int> detect_with_answer(const std::string& answer, std::string* rest = nullptr,
                                      InputKind kind = InputKind::pipe) {
    reset_globals();
    StandardInput input(answer, kind);
    const int mode = choose_driver_mode();
    if (rest != nullptr) {
        *rest = StandardInput::rest();
    }
    return mode >= 0 ? std::optional<int>(mode) : std::nullopt;
}

TEST(MenuAnswer, ChoosesTheDriverMode) {
    const std::pair<const char*, int> cases[] = {
        {"1\n", 0},      {"2\n", 3},     {"3\n", 4},        {"   3\n", 4},
        {"2abc\n", 3},   {"65537\n", 0}, {"-65535\n", 0},   {"\n\n\n2\n", 3},
        {"\t \r\n1", 0}, {"+2", 3},      {"4294901761", 0}, {"0000003", 4},
    };
    for (const auto& [answer, mode] : cases) {
        EXPECT_EQ(detect_with_answer(answer), mode) << "answer '" << answer << "'";
    }
}

TEST(MenuAnswer, EndsTheProcessForAnythingElse) {
    for (const char* answer : {"0\n", "4\n", "-1\n", "abc\n", "", "\n\n", "-", "+\n", "- 2\n",
                               "4294967296\n", "99999999999\n", "-99999999999\n", "65536"}) {
        EXPECT_EQ(detect_with_answer(answer), std::nullopt) << "answer '" << answer << "'";
    }
}

// The rest of the answer's line is never used, but it is taken whole, so that none of it
// reaches the shell once the program ends; the lines after it are left alone, by a file (read in
// blocks) as by a pipe (read a byte at a time).
TEST(MenuAnswer, TheAnswersLineIsTakenWholeAndNothingPastIt) {
    const struct {
        const char* input;
        std::optional<int> mode;
        const char* rest;
    } cases[] = {
        {"2abc\nmore\n", 3, "more\n"},
        {"2\nmore\n", 3, "more\n"},
        {"3 \n\n", 4, "\n"},
        {"\n\n 1; echo LEAKED\nnext", 0, "next"},
        {"1", 0, ""},
        {"1 and no line end", 0, ""},
        {"2\r\nx", 3, "x"},
        {"7; echo LEAKED\nnext\n", std::nullopt, "next\n"},
        {"two\nnext\n", std::nullopt, "next\n"},
        {"-\nnext", std::nullopt, "next"},
        {"+ 2\n3\n", std::nullopt, "3\n"},
        {"  \n\t\n", std::nullopt, ""},
    };
    for (const InputKind kind : {InputKind::pipe, InputKind::file}) {
        const char* from = kind == InputKind::file ? " from a file" : " from a pipe";
        for (const auto& c : cases) {
            std::string rest;
            EXPECT_EQ(detect_with_answer(c.input, &rest, kind), c.mode)
                << "answer '" << c.input << "'" << from;
            EXPECT_EQ(rest, c.rest) << "answer '" << c.input << "'" << from;
        }
    }
}

// The unused rest of a line is taken up to a bound, so that input without a line end (a
// stream of zeros, a huge file) cannot hold the menu; past the bound it stays unread.
TEST(MenuAnswer, TheRestOfALineIsTakenUpToABound) {
    const std::string long_rest(kMenuLineRestLimit + 1000, 'x');
    const struct {
        std::string input;
        std::optional<int> mode;
        std::size_t rest_size; // of what is left unread
    } cases[] = {
        {"3" + long_rest + "\nnext", 4, 1000 - 1 + 5},
        {"x" + long_rest + "\nnext", std::nullopt, 1000 + 5},
        {"2" + std::string(kMenuLineRestLimit - 1, 'x') + "\nnext", 3, 4},
    };
    for (const auto& c : cases) {
        std::string rest;
        EXPECT_EQ(detect_with_answer(c.input, &rest, InputKind::file), c.mode);
        EXPECT_EQ(rest.size(), c.rest_size) << "an answer of " << c.input.size() << " bytes";
    }
}

int endless_x() {
    return 'x';
}

TEST(MenuAnswer, InputThatNeverEndsALineEndsTheRead) {
    int value = 12345;
    EXPECT_FALSE(read_menu_answer(endless_x, value));
    EXPECT_EQ(value, 12345);
}

TEST(MenuAnswer, AModeFromTheCommandLineAsksNothing) {
    std::string rest;
    reset_globals();
    vmode = 2;
    {
        StandardInput input("3\n");
        EXPECT_EQ(DetectVGA32k(), 3);
        rest = StandardInput::rest();
    }
    EXPECT_EQ(rest, "3\n");
}

TEST(ConsoleMenuAnswer, SaturatesAbove32Bits) {
    const std::pair<const char*, int> cases[] = {
        {"4294967295", -1},
        {"4294967296", 2147483647},
        {"-4294967296", INT32_MIN},
        {"3000000000", -1294967296},
        {"-1", -1},
        {"2147483648", INT32_MIN},
    };
    for (const auto& [text, value] : cases) {
        StandardInput input(text);
        int read_value = 12345;
        ASSERT_TRUE(console_read_menu_answer(read_value)) << text;
        EXPECT_EQ(read_value, value) << text;
    }
    StandardInput empty("  \n");
    int untouched = 12345;
    EXPECT_FALSE(console_read_menu_answer(untouched));
    EXPECT_EQ(untouched, 12345);
}

} // namespace
} // namespace ca32k
