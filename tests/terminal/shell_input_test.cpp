// What is typed for ca32k reaches ca32k and never the shell that started it: the rest of the
// mode menu's answer line and the key for "Press any key to halt:", on every way the program
// ends. The program is started from bash in a tmux pane, as a user starts it.
#include "tmux_pane.h"

#include "support/child_process.h"
#include "support/process_status.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace ca32k::testing {
namespace {

// A command the shell runs only if a piece of the line typed for ca32k reaches it.
const std::string kLeak = "; echo LEAK$((40+2))";
const std::string kLeaked = "LEAK42";
// Typed at the shell's prompt afterwards: its output comes only if the shell's line was clean.
const std::string kCheck = "echo CLEAN$((40+2))";
const std::string kClean = "CLEAN42";
const std::string kHalt = "Press any key to halt:";

enum class Ending {
    by_itself,      // the menu answer ends it (exit 255)
    halt_key,       // graphics start-up fails; a key at "Press any key to halt:"
    esc_in_picture, // the terminal device runs; Esc
    sigterm,        // the window device runs (SDL's offscreen driver); SIGTERM
};

struct ShellCase {
    const char* name;
    std::string command; // before the program's path: settings; `{}` stands for the path
    std::string answer;  // typed at the menu, then Enter; none for a /V command
    Ending ending;
    std::string halt_key = "x"; // a tmux key name
    int exit_code = 0;
};

std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line + "\n";
    }
    return text;
}

bool has_line(const std::vector<std::string>& lines, const std::string& wanted) {
    return std::find(lines.begin(), lines.end(), wanted) != lines.end();
}

// Whether the terminal is in its line mode with echo, as a shell leaves it while a command
// runs (its line editor turns both off while it reads a command).
bool echoes_lines(const std::string& tty) {
    ChildOptions options;
    options.command = {"stty", "-a", "-F", tty};
    std::istringstream settings(run_process(options).out);
    bool echo = false;
    bool icanon = false;
    for (std::string word; settings >> word;) {
        echo = echo || word == "echo";
        icanon = icanon || word == "icanon";
    }
    return echo && icanon;
}

class ShellInput : public ::testing::Test {
  protected:
    void start_shell() {
        pane_ = std::make_unique<TmuxPane>(
            300, 40,
            "exec env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u CA32K_DEVICE "
            "-u XSCREENSAVER_WINDOW -u CA32K_COLORS PS1='$ ' bash --norc --noprofile");
        ASSERT_TRUE(wait_until([&] { return last_line() == "$"; })) << screen();
    }

    std::string screen() const { return joined(pane_->text(true)); }

    std::string last_line() const {
        std::vector<std::string> lines = pane_->text();
        while (!lines.empty() && lines.back().empty()) {
            lines.pop_back();
        }
        return lines.empty() ? "" : lines.back();
    }

    bool shows(const std::string& text) const { return screen().find(text) != std::string::npos; }

    void type_line(const std::string& line) const {
        if (!line.empty()) {
            pane_->send_keys({"-l", "--", line});
        }
        pane_->send_keys({"Enter"});
    }

    // The command line for the shell: `command` with the program's path for {}, then its exit
    // code.
    static std::string shell_line(const ShellCase& c) {
        std::string line = c.command;
        line.replace(line.find("{}"), 2, shell_quote(CA32K_BINARY));
        const bool piped = line.find(" | ") != std::string::npos;
        return line + "; echo EXIT=" + (piped ? "${PIPESTATUS[0]}" : "$?");
    }

    // The program's exit line has come; then the shell's own line must be clean and nothing of
    // what was typed for the program may have run.
    void expect_clean_shell(const ShellCase& c) {
        const std::string exit_line = "EXIT=" + std::to_string(c.exit_code);
        ASSERT_TRUE(wait_until([&] {
            const std::vector<std::string> lines = pane_->text(true);
            return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
                return line.size() >= exit_line.size() && line.find("echo") == std::string::npos &&
                       line.compare(line.size() - exit_line.size(), exit_line.size(), exit_line) ==
                           0;
            });
        })) << c.name
            << ": no " << exit_line << " in\n"
            << screen();
        type_line(kCheck);
        EXPECT_TRUE(wait_until([&] { return has_line(pane_->text(true), kClean); }))
            << c.name << ": the shell's line was not clean\n"
            << screen();
        const std::vector<std::string> lines = pane_->text(true);
        EXPECT_FALSE(has_line(lines, kLeaked)) << c.name << ": the answer's line ran\n" << screen();
        EXPECT_EQ(screen().find("command not found"), std::string::npos) << c.name << "\n"
                                                                         << screen();
    }

    void run_case(const ShellCase& c) {
        start_shell();
        type_line(shell_line(c));
        if (!c.answer.empty()) {
            ASSERT_TRUE(wait_until([&] { return last_line() == ">"; })) << c.name << "\n"
                                                                        << screen();
            type_line(c.answer);
        }
        switch (c.ending) {
        case Ending::by_itself:
            break;
        case Ending::halt_key:
            ASSERT_TRUE(wait_until([&] { return shows(kHalt); })) << c.name << "\n" << screen();
            pane_->send_keys({c.halt_key});
            break;
        case Ending::esc_in_picture:
            ASSERT_TRUE(wait_until([&] { return pane_->format("alternate_on") == "1"; }))
                << c.name << "\n"
                << screen();
            pane_->send_keys({"Escape"});
            break;
        case Ending::sigterm: {
            // Once SDL's video runs (it catches SIGTERM then), the answer is long read.
            int pid = 0;
            ASSERT_TRUE(wait_until([&] {
                pid = pane_->child_pid();
                return pid > 0 && in_signal_mask(pid, "SigCgt", SIGTERM);
            })) << c.name
                << "\n"
                << screen();
            kill(pid, SIGTERM);
            break;
        }
        }
        expect_clean_shell(c);
    }

    std::unique_ptr<TmuxPane> pane_;
};

// Leak-free settings for the window device in a sanitizer build: Mesa and D-Bus leak at exit.
const std::string kOffscreenWindow =
    "ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 CA32K_DEVICE=sdl "
    "SDL_VIDEODRIVER=offscreen SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0 {}";

// Graphics start-up fails at once here, whatever the window device does without a display.
const std::string kUnusableTerminal = "CA32K_DEVICE=terminal CA32K_COLORS=16 {}";

TEST_F(ShellInput, TheRestOfTheAnswersLineNeverReachesTheShell) {
    const ShellCase cases[] = {
        {"a choice outside the menu", "{}", "7" + kLeak, Ending::by_itself, "", 255},
        {"no number", "{}", "two", Ending::by_itself, "", 255},
        {"a sign alone", "{}", "-" + kLeak, Ending::by_itself, "", 255},
        {"the terminal device", "CA32K_DEVICE=terminal CA32K_COLORS=truecolor {}", "1" + kLeak,
         Ending::esc_in_picture, "", 0},
#ifdef CA32K_WITH_SDL
        {"the window device", kOffscreenWindow, "1" + kLeak, Ending::sigterm, "", 0},
#endif
        {"a forced window without a display", "CA32K_DEVICE=sdl {}", "1" + kLeak, Ending::halt_key,
         "x", 1},
        {"an unusable terminal", kUnusableTerminal, "2" + kLeak, Ending::halt_key, "x", 1},
        {"no device at all", "{} | cat", "3" + kLeak, Ending::halt_key, "x", 1},
    };
    for (const ShellCase& c : cases) {
        run_case(c);
    }
}

TEST_F(ShellInput, TheHaltKeyIsAFreshKeyTakenWhole) {
    const ShellCase cases[] = {
        {"a blank after the answer", kUnusableTerminal, "3 ", Ending::halt_key, "x", 1},
        {"letters after the answer", kUnusableTerminal, "2abc", Ending::halt_key, "x", 1},
        {"a function key", kUnusableTerminal, "1", Ending::halt_key, "F5", 1},
        {"a cursor key", kUnusableTerminal + " /V1", "", Ending::halt_key, "Up", 1},
        {"Esc", kUnusableTerminal + " /V1", "", Ending::halt_key, "Escape", 1},
    };
    for (const ShellCase& c : cases) {
        run_case(c);
    }
}

// Keys typed before the prompt (while the program was starting) are not the key it waits for.
TEST_F(ShellInput, KeysTypedBeforeThePromptDoNotCount) {
    start_shell();
    const std::string gate = pane_->directory() + "/gate";
    ASSERT_EQ(mkfifo(gate.c_str(), 0600), 0);
    const ShellCase c{"typed ahead",
                      "read -r _ < gate; " + kUnusableTerminal + " /V1",
                      "",
                      Ending::halt_key,
                      "x",
                      1};
    type_line(shell_line(c));
    // Typed once the shell's line editor has given the terminal back for the command: keys
    // that come before are not echoed, and "ab" would never show.
    const std::string tty = pane_->format("pane_tty");
    ASSERT_TRUE(wait_until([&] { return echoes_lines(tty); })) << screen();
    pane_->send_keys({"-l", "--", "ab"}); // waits in the terminal while the shell reads the gate
    ASSERT_TRUE(wait_until([&] { return last_line() == "ab"; })) << screen();
    int writer = -1;
    ASSERT_TRUE(wait_until([&] {
        writer = open(gate.c_str(), O_WRONLY | O_NONBLOCK);
        return writer >= 0;
    }));
    ASSERT_EQ(write(writer, "\n", 1), 1);
    close(writer);
    ASSERT_TRUE(wait_until([&] { return shows(kHalt); })) << screen();
    pane_->send_keys({c.halt_key});
    expect_clean_shell(c);
}

} // namespace
} // namespace ca32k::testing
