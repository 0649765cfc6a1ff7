// The program in a terminal that behaves as no good terminal does, or is reached oddly: sizes
// beyond any screen in its answers or in the kernel's window size, answers a byte at a time or
// long after the keys, the program's standard streams closed. Whatever it does, the program
// draws, takes its keys, ends when told, and gives the terminal back as it found it, with no
// answer left for the shell to read.
#include "fake_terminal.h"

#include "support/read_file.h"
#include "support/wait_until.h"
#include "support/work_folder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace ca32k::testing {
namespace {

using std::chrono::milliseconds;

// The other queries the program sends as its picture starts (the device attributes are
// fake_terminal.h's), and what a terminal answers.
const std::string kKittyGraphicsQuery = "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\";
const std::string kCellSizeQuery = "\x1b[16t";
const std::string kKittyGraphicsOk = "\x1b_Gi=31;OK\x1b\\";
const std::string kCell8x17 = "\x1b[6;17;8t";

const std::string kHalfBlock = "\u2580";
const std::string kKittyImage = "\x1b_Ga=T";
const std::string kLeave = "\x1b[?1049l";
const std::string kEsc = "\x1b";
constexpr int kScreenshots = 5;

TerminalAnswer answer(const std::string& query, const std::string& reply, int delay_ms = 0,
                      int byte_gap_ms = 0) {
    return {query, reply, milliseconds(delay_ms), milliseconds(byte_gap_ms)};
}

class HostileTerminal : public ::testing::Test {
  protected:
    void SetUp() override {
        directory_ = make_work_folder("hostile-terminal");
        ASSERT_FALSE(directory_.empty());
    }

    void TearDown() override {
        terminal_.reset();
        remove_work_folder(directory_);
    }

    void start(const std::vector<TerminalAnswer>& answers, const std::string& graphics = "auto",
               FakeTerminalSize size = {}, const std::vector<int>& closed_streams = {},
               const std::string& mode = "/V1") {
        ChildOptions options;
        options.command = {CA32K_BINARY, mode};
        options.set_env = {{"CA32K_DEVICE", "terminal"},
                           {"CA32K_COLORS", "truecolor"},
                           {"CA32K_GRAPHICS", graphics},
                           {"TERM", "xterm-256color"}};
        options.unset_env = {"DISPLAY", "WAYLAND_DISPLAY", "CA32K_RATE", "XSCREENSAVER_WINDOW"};
        options.directory = directory_;
        options.closed_streams = closed_streams;
        terminal_ = std::make_unique<FakeTerminal>(options, answers, size);
    }

    // The program ends with 0 (after the Esc the test typed), or by `signal`, and the terminal
    // is as it was: text modes, the normal screen, and no answer left unread.
    void expect_ended_and_given_back(const std::string& what, int signal = 0) {
        const std::optional<int> code = terminal_->program().wait_for_exit(milliseconds(15000));
        EXPECT_EQ(code, signal == 0 ? 0 : -1)
            << what << " ended by signal " << terminal_->program().end_signal();
        EXPECT_EQ(terminal_->program().end_signal(), signal) << what;
        EXPECT_TRUE(cooked(terminal_->modes())) << what << ": the terminal's modes are not back";
        EXPECT_NE(terminal_->output().find(kLeave), std::string::npos)
            << what << ": the normal screen is not back";
        EXPECT_EQ(terminal_->unread_input(), "") << what << ": left for the shell to read";
    }

    // What the program wrote after it gave the terminal back.
    std::string after_leaving() const {
        const std::string all = terminal_->output();
        const std::size_t at = all.rfind(kLeave);
        return at == std::string::npos ? "" : all.substr(at + kLeave.size());
    }

    std::string directory_;
    std::unique_ptr<FakeTerminal> terminal_;
};

// A terminal that speaks the kitty graphics protocol but claims cells, or a text area, larger
// than any screen: half blocks (or, with kitty asked for, an image in cells of an assumed size),
// with one line after the picture saying why; never an image beyond what a screen can show,
// nor an allocation that fails.
TEST_F(HostileTerminal, SizesBeyondAnyScreenAreRefusedAndSaidSo) {
    struct Case {
        const char* name;
        std::string cell_answer; // empty: none
        FakeTerminalSize size;
        std::string graphics = "auto";
    };
    const std::string huge_cell = "\x1b[6;16777215;16777215t";
    const Case cases[] = {
        {"cells of 16777215 pixels, 80x24", huge_cell, {80, 24, 0, 0}},
        {"cells of 16777215 pixels, 250x60", huge_cell, {250, 60, 0, 0}},
        {"cells of 200x400 pixels, 250x60", "\x1b[6;400;200t", {250, 60, 0, 0}},
        {"the kernel's 65535x65535 pixels, 80x24", "", {80, 24, 65535, 65535}},
        {"kitty asked for, cells of 16777215 pixels", huge_cell, {80, 24, 0, 0}, "kitty"},
    };
    for (const Case& c : cases) {
        std::vector<TerminalAnswer> answers = {answer(kKittyGraphicsQuery, kKittyGraphicsOk)};
        if (!c.cell_answer.empty()) {
            answers.push_back(answer(kCellSizeQuery, c.cell_answer));
        }
        answers.push_back(answer(kAttributesQuery, kAttributes));
        start(answers, c.graphics, c.size);
        const bool image = c.graphics == "kitty";
        EXPECT_TRUE(terminal_->wait_for_output(image ? kKittyImage : kHalfBlock))
            << c.name << ": no picture";
        terminal_->type(kEsc);
        expect_ended_and_given_back(c.name);
        if (!image) {
            EXPECT_EQ(terminal_->output().find(kKittyImage), std::string::npos) << c.name;
        }
        const std::string said = after_leaving();
        EXPECT_NE(said.find("ca32k: the terminal's "), std::string::npos) << c.name << ": " << said;
        EXPECT_NE(said.find(image ? ": cells of 8x16 pixels are assumed\r\n"
                                  : " is drawn in half blocks\r\n"),
                  std::string::npos)
            << c.name << ": " << said;
    }
}

// Half blocks in a terminal of 65535x65535 cells: the picture is drawn in as much of it as a
// screen can have.
TEST_F(HostileTerminal, HalfBlocksInATerminalOfTheMostCells) {
    start({answer(kAttributesQuery, kAttributes)}, "blocks", {65535, 65535, 0, 0});
    EXPECT_TRUE(terminal_->wait_for_output(kHalfBlock)) << "no half blocks";
    terminal_->type(kEsc);
    expect_ended_and_given_back("65535x65535 cells");
}

// The answers a byte at a time, 50 ms apart: none of their bytes is a key (their first Esc
// would end the program), and the picture is the image they ask for.
TEST_F(HostileTerminal, AnswersComingAByteAtATimeAreNeverKeys) {
    start({answer(kKittyGraphicsQuery, kKittyGraphicsOk, 0, 50),
           answer(kCellSizeQuery, kCell8x17, 0, 50), answer(kAttributesQuery, kAttributes, 0, 50)});
    EXPECT_TRUE(terminal_->wait_for_output(kKittyImage)) << "no image";
    EXPECT_TRUE(terminal_->program().running()) << "a byte of the answers was taken as a key";
    terminal_->type(kEsc);
    expect_ended_and_given_back("answers a byte at a time");
}

// Esc pressed while the answers are still on their way: the program ends, and takes them in
// before it gives the terminal back, so that none is left as the shell's input.
TEST_F(HostileTerminal, AnswersStillDueAtEscAreTakenBeforeTheEnd) {
    struct Case {
        const char* name;
        std::string graphics;
        std::vector<TerminalAnswer> answers;
    };
    const Case cases[] = {
        {"late device attributes", "blocks", {answer(kAttributesQuery, kAttributes, 400)}},
        {"every answer late",
         "auto",
         {answer(kKittyGraphicsQuery, kKittyGraphicsOk, 400), answer(kCellSizeQuery, kCell8x17),
          answer(kAttributesQuery, kAttributes)}},
        {"answers a byte at a time",
         "auto",
         {answer(kKittyGraphicsQuery, kKittyGraphicsOk, 100, 50),
          answer(kCellSizeQuery, kCell8x17, 0, 50), answer(kAttributesQuery, kAttributes, 0, 50)}},
    };
    for (const Case& c : cases) {
        start(c.answers, c.graphics);
        ASSERT_TRUE(terminal_->wait_for_output(kAttributesQuery)) << c.name;
        terminal_->type(kEsc);
        expect_ended_and_given_back(c.name);
    }
}

// With standard input, output or error closed (as `<&-`, `>&-`, `2>&-`), the terminal the
// program opens must not take their place: the picture is drawn, F12 saves the screen without
// the program taking the file for its terminal, and the terminal is given back, after Esc or
// a signal.
TEST_F(HostileTerminal, ClosedStandardStreamsAreNeverTheTerminal) {
    struct Case {
        std::vector<int> closed;
        int signal; // 0: Esc
    };
    const Case cases[] = {{{0}, 0},       {{1}, 0},       {{2}, 0},
                          {{0, 1, 2}, 0}, {{1}, SIGTERM}, {{0, 1, 2}, SIGHUP}};
    for (const auto& [closed, signal] : cases) {
        std::string name = "closed:";
        for (const int stream : closed) {
            name += " " + std::to_string(stream);
        }
        name += signal == 0 ? ", Esc" : std::string(", ") + sigabbrev_np(signal);
        for (const auto& entry : std::filesystem::directory_iterator(directory_)) {
            std::filesystem::remove(entry.path()); // the last case's screenshots
        }
        start({answer(kAttributesQuery, kAttributes)}, "blocks", {}, closed, "/V3");
        EXPECT_TRUE(terminal_->wait_for_output(kHalfBlock)) << name << ": no picture";
        // Each screenshot takes a while at 800x600, while the picture goes on being drawn.
        for (int shot = 1; shot <= kScreenshots; ++shot) {
            const std::string saved = directory_ + "/ca32k-000" + std::to_string(shot) + ".png";
            terminal_->type("\x1b[24~"); // F12
            EXPECT_TRUE(wait_until([&] { return read_file(saved).size() > 100; }))
                << name << ": no " << saved;
        }
        // Still reading the terminal: it takes a kitty keyboard answer and turns the protocol on.
        terminal_->type("\x1b[?1u");
        EXPECT_TRUE(terminal_->wait_for_output("\x1b[>1u")) << name << ": no longer reading";
        if (signal == 0) {
            terminal_->type("\x1b[27u"); // Esc, as the kitty protocol sends it
        } else {
            terminal_->program().send_signal(signal);
        }
        expect_ended_and_given_back(name, signal);
    }
}

} // namespace
} // namespace ca32k::testing
