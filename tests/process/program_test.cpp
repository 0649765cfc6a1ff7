// The display program as a process, where no display device can be had: standard output is a
// pipe and no window system is named, so graphics start-up fails after the mode choice.
#include "platform/pc/settings.h"
#include "support/child_process.h"
#include "support/read_file.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <cctype>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <set>
#include <termios.h>
#include <unistd.h>

namespace ca32k {
namespace {

const std::string kMenu = "\n"
                          "╔═Select Video Mode:═════╗\n"
                          "║ [ 1 ] ... 320x200x32K  ║\n"
                          "║ [ 2 ] ... 640x480x32K  ║\n"
                          "║ [ 3 ] ... 800x600x32K  ║\n"
                          "╚════════════════════════╝\n\n>";
const std::string kNoHardware =
    "Graphics error: Graphics hardware not detected\nPress any key to halt:";

testing::ProcessResult run_ca32k(std::vector<std::string> arguments,
                                 std::optional<std::string> input = std::nullopt,
                                 std::map<std::string, std::string> env = {}) {
    testing::ChildOptions options;
    options.command = {CA32K_BINARY};
    options.command.insert(options.command.end(), arguments.begin(), arguments.end());
    options.input = std::move(input);
    options.unset_env = {"DISPLAY",      "WAYLAND_DISPLAY",     "CA32K_DEVICE",   "CA32K_RATE",
                         "CA32K_COLORS", "XSCREENSAVER_WINDOW", "SDL_VIDEODRIVER"};
    options.set_env = std::move(env);
    return testing::run_process(options);
}

std::size_t characters(const std::string& utf8) {
    std::size_t count = 0;
    for (const char byte : utf8) {
        count += (static_cast<unsigned char>(byte) & 0xC0) != 0x80 ? 1 : 0;
    }
    return count;
}

TEST(Program, TheMenuIsExactlyTheseBytes) {
    std::size_t line_start = 1;
    for (int line = 0; line < 5; ++line) {
        const std::size_t line_end = kMenu.find('\n', line_start);
        EXPECT_EQ(characters(kMenu.substr(line_start, line_end - line_start)), 26u)
            << "every frame line is 26 characters wide";
        line_start = line_end + 1;
    }
    const auto result = run_ca32k({}, "0\n");
    EXPECT_EQ(result.exit_code, 255);
    EXPECT_EQ(result.out, kMenu);
    EXPECT_EQ(result.err, "");
}

TEST(Program, ModeChoicesOutsideTheMenuEndWith255AndNoMessage) {
    for (const char* argument : {"/V0", "/V4", "/V", "/v9", "/V-2", "/V65540"}) {
        const auto result = run_ca32k({argument}, "1\n");
        EXPECT_EQ(result.exit_code, 255) << argument;
        EXPECT_EQ(result.out, "") << argument;
        EXPECT_EQ(result.err, "") << argument;
    }
}

TEST(Program, MenuAnswersOutsideOneToThreeEndWith255) {
    for (const char* answer : {"0\n", "4\n", "-1\n", "x\n", "", "\n\n\n", "65536\n"}) {
        const auto result = run_ca32k({}, answer);
        EXPECT_EQ(result.exit_code, 255) << "answer '" << answer << "'";
        EXPECT_EQ(result.out, kMenu) << "answer '" << answer << "'";
    }
}

TEST(Program, AValidChoiceGoesOnToGraphicsStartUp) {
    for (const char* answer : {"2\n", "   3\n", "2abc\n", "65537\n", "-65535\n", "\n\n1\n"}) {
        const auto result = run_ca32k({}, answer);
        EXPECT_EQ(result.exit_code, 1) << "answer '" << answer << "'";
        EXPECT_EQ(result.out, kMenu + kNoHardware) << "answer '" << answer << "'";
    }
    for (const char* argument : {"/V1", "/V2", "/v3", "/V-65535"}) {
        const auto result = run_ca32k({argument});
        EXPECT_EQ(result.exit_code, 1) << argument;
        EXPECT_EQ(result.out, kNoHardware) << argument;
    }
}

// Of /V only the low 16 bits count: all ones is -1, which asks, as no /V does. The menu and the
// messages after it go to standard output, here a pipe.
TEST(Program, AModeOfAllOnesBringsUpTheMenu) {
    for (const char* argument : {"/V-1", "/V65535", "/V131071", "/V99999999999"}) {
        const auto answered = run_ca32k({argument}, "2\n");
        EXPECT_EQ(answered.exit_code, 1) << argument;
        EXPECT_EQ(answered.out, kMenu + kNoHardware) << argument;
        const auto refused = run_ca32k({argument}, "0\n");
        EXPECT_EQ(refused.exit_code, 255) << argument;
        EXPECT_EQ(refused.out, kMenu) << argument;
    }
}

// An answer from input that never ends a line: the rest of it is not read for ever.
TEST(Program, AnAnswerWithoutALineEndDoesNotHoldTheMenu) {
    for (const char* input : {"/dev/zero", "/dev/urandom"}) {
        testing::ChildOptions options;
        options.command = {"/bin/sh", "-c", "exec \"$0\" <\"$1\"", CA32K_BINARY, input};
        options.unset_env = {"DISPLAY", "WAYLAND_DISPLAY", "CA32K_DEVICE"};
        const auto result = testing::run_process(options);
        EXPECT_FALSE(result.timed_out) << input;
        EXPECT_TRUE(result.exit_code == 255 || result.exit_code == 1) << input;
        EXPECT_TRUE(result.out.starts_with(kMenu)) << input;
    }
}

// A terminal left in raw mode by a program that was killed: Enter sends CR, which ends the
// answer, and Ctrl+C, which no longer makes a signal, still ends the program as SIGINT does.
TEST(Program, TheMenuOnATerminalInRawMode) {
    struct Case {
        const char* typed;
        int exit_code; // -1: ended by SIGINT
        std::string shown;
    };
    for (const Case& c : {Case{"0\r", 255, kMenu}, Case{"3\r", 1, kMenu + kNoHardware},
                          Case{"\x03", -1, kMenu}, Case{"2\x03", -1, kMenu}}) {
        const int master = posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(master, 0);
        ASSERT_EQ(grantpt(master), 0);
        ASSERT_EQ(unlockpt(master), 0);
        const int terminal = open(ptsname(master), O_RDWR | O_NOCTTY);
        ASSERT_GE(terminal, 0);
        termios modes{};
        tcgetattr(terminal, &modes);
        cfmakeraw(&modes);
        tcsetattr(terminal, TCSANOW, &modes);

        testing::ChildOptions options;
        options.command = {"/bin/sh", "-c", "exec \"$0\" <&3 >&3 3>&-", CA32K_BINARY};
        options.unset_env = {"DISPLAY", "WAYLAND_DISPLAY", "CA32K_DEVICE", "TERM"};
        options.pass_fd = terminal;
        testing::ChildProcess ca32k(options);
        close(terminal);
        std::string shown;
        const auto read_shown = [&] {
            char buffer[512];
            pollfd ready{master, POLLIN, 0};
            while (poll(&ready, 1, 0) > 0 && (ready.revents & POLLIN) != 0) {
                const ssize_t n = read(master, buffer, sizeof buffer);
                if (n <= 0) {
                    break;
                }
                shown.append(buffer, static_cast<std::size_t>(n));
            }
            return shown;
        };
        ASSERT_TRUE(testing::wait_until([&] { return read_shown().ends_with(kMenu); }));
        ASSERT_EQ(write(master, c.typed, std::strlen(c.typed)),
                  static_cast<ssize_t>(std::strlen(c.typed)));
        if (c.exit_code == 1) {
            EXPECT_TRUE(testing::wait_until([&] { return read_shown() == c.shown; }))
                << read_shown();
            ASSERT_EQ(write(master, "x", 1), 1); // the key the failure waits for
        }
        EXPECT_EQ(ca32k.wait_for_exit(std::chrono::seconds(10)), c.exit_code) << c.typed;
        EXPECT_EQ(ca32k.end_signal(), c.exit_code == -1 ? SIGINT : 0) << c.typed;
        EXPECT_EQ(read_shown(), c.shown) << c.typed;
        close(master);
    }
}

TEST(Program, TheFailureWaitsForOneKeyAndLeavesTheRest) {
    const auto result = run_ca32k({"/V1"}, "xyz");
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.out, kNoHardware);
    EXPECT_FALSE(result.timed_out);
}

// A bad setting is named, and the graphics error after it is the kernel's general one: not
// "hardware not detected", which would send the user looking for the wrong thing.
TEST(Program, ABadSettingIsNamedAndFailsWithTheGeneralGraphicsError) {
    struct Case {
        std::map<std::string, std::string> env;
        std::string line;
    };
    const Case cases[] = {
        {{{"CA32K_DEVICE", "hologram"}},
         "ca32k: CA32K_DEVICE=hologram is not one of auto, sdl, terminal\n"},
        {{{"CA32K_RATE", "fast"}},
         "ca32k: CA32K_RATE=fast is not a number of generations a second from 0.01 to 1000000, "
         "nor max\n"},
        {{{"CA32K_RATE", "0"}, {"CA32K_DEVICE", "hologram"}},
         "ca32k: CA32K_RATE=0 is not a number of generations a second from 0.01 to 1000000, "
         "nor max\n"},
        {{{"CA32K_NEW_PATTERN", "-1"}},
         "ca32k: CA32K_NEW_PATTERN=-1 is not a number of minutes from 0 (never) to 1440\n"},
        {{{"CA32K_RECIPE", "yes"}}, "ca32k: CA32K_RECIPE=yes is not one of auto, 1, 0\n"},
#ifdef CA32K_WITH_TERMINAL
        {{{"CA32K_DEVICE", "terminal"}, {"CA32K_COLORS", "16"}, {"TERM", "xterm"}},
         "ca32k: CA32K_COLORS=16 is not one of truecolor, 256\n"},
        {{{"CA32K_DEVICE", "terminal"}, {"CA32K_BRIGHTNESS", "5"}, {"TERM", "xterm"}},
         "ca32k: CA32K_BRIGHTNESS=5 is not one of exact or a number from 1 to 4\n"},
#endif
#ifdef CA32K_WITH_SDL
        {{{"CA32K_DEVICE", "sdl"}, {"SDL_VIDEODRIVER", "offscreen"}, {"CA32K_BRIGHTNESS", "0.5"}},
         "ca32k: CA32K_BRIGHTNESS=0.5 is not one of exact or a number from 1 to 4\n"},
#endif
    };
    for (const Case& c : cases) {
        const auto result = run_ca32k({"/V1"}, std::nullopt, c.env);
        EXPECT_EQ(result.exit_code, 1) << c.line;
        EXPECT_EQ(result.out, "Graphics error: Graphics error\nPress any key to halt:") << c.line;
        EXPECT_EQ(result.err, c.line);
    }
}

TEST(Program, AGoodRateGoesOnToTheDevice) {
    for (const char* rate : {"60", "0.01", "1000000", "max", "MAX", "2.5", ""}) {
        const auto result = run_ca32k({"/V1"}, std::nullopt, {{"CA32K_RATE", rate}});
        EXPECT_EQ(result.exit_code, 1) << rate;
        EXPECT_EQ(result.out, kNoHardware) << rate;
        EXPECT_EQ(result.err, "") << rate;
    }
}

TEST(Program, HelpAndVersionPrintAndEndWithZero) {
    for (const std::vector<std::string>& arguments :
         std::vector<std::vector<std::string>>{{"--help"}, {"/V2", "--help", "--version"}}) {
        const auto result = run_ca32k(arguments, "");
        EXPECT_EQ(result.exit_code, 0);
        EXPECT_TRUE(result.out.starts_with("Usage: ca32k [/G] [/Rseed] [/Vmode] [/Wfactor]\n"))
            << result.out;
        for (const char* named :
             {"/G", "/R", "/V", "/W", "Esc", "Pause", "F9", "F11", "F12", "CA32K_DEVICE",
              "CA32K_COLORS", "CA32K_RATE", "max", "Exit codes: 0"}) {
            EXPECT_NE(result.out.find(named), std::string::npos) << named;
        }
        EXPECT_EQ(result.err, "");
    }
    const auto version = run_ca32k({"--version", "--help"}, "");
    EXPECT_EQ(version.exit_code, 0);
    EXPECT_EQ(version.out, "ca32k " CA32K_VERSION "\n"); // the project's version
}

// A text that never arrived is no answer: the reason on standard error, and exit code 1.
TEST(Program, HelpAndVersionThatCannotBeWrittenEndWithOne) {
    struct Case {
        const char* argument;
        const char* redirection;
        const char* reason;
    };
    for (const Case& c : {Case{"--help", ">/dev/full", "No space left on device"},
                          Case{"--version", ">/dev/full", "No space left on device"},
                          Case{"--help", ">&-", "Bad file descriptor"}}) {
        testing::ChildOptions options;
        options.command = {"/bin/sh", "-c", std::string("exec \"$0\" \"$1\" ") + c.redirection,
                           CA32K_BINARY, c.argument};
        const auto result = testing::run_process(options);
        EXPECT_EQ(result.exit_code, 1) << c.argument << " " << c.redirection;
        EXPECT_EQ(result.err,
                  std::string("ca32k: cannot write standard output: ") + c.reason + "\n")
            << c.argument << " " << c.redirection;
    }
}

std::string man_page_text() {
    std::string text = testing::read_file(CA32K_MAN_DIR "/ca32k.1");
    for (std::size_t at = text.find("\\-"); at != std::string::npos; at = text.find("\\-", at)) {
        text.erase(at, 1); // roff's \- is a plain "-"
    }
    return text;
}

TEST(Program, TheManPageNamesWhatHelpNames) {
    const std::string help = run_ca32k({"--help"}, "").out;
    const std::string page = man_page_text();
    for (const char* named : {"/G", "/R", "/V", "/W", "--help", "--version", "CA32K_DEVICE",
                              "CA32K_COLORS", "CA32K_RATE", "truecolor", "max", "0.01", "1000000",
                              "Pause", "F9", "F11", "F12", "255"}) {
        EXPECT_NE(help.find(named), std::string::npos) << named << " in --help";
        EXPECT_NE(page.find(named), std::string::npos) << named << " in the man page";
    }
}

// The names of the quoted settings the code reads: in `call("NAME"` (getenv, setting), where
// the call's name is not the tail of a longer one.
std::set<std::string> names_read(const std::string& call, std::string_view prefix) {
    const std::string opening = call + "(\"";
    std::set<std::string> names;
    for (const char* folder : {"control", "automaton", "display", "system", "platform", "tools"}) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(
                 std::filesystem::path(CA32K_SOURCE_DIR) / folder)) {
            if (!entry.is_regular_file()) {
                continue;
            }
            const std::string text = testing::read_file(entry.path());
            for (std::size_t at = text.find(opening); at != std::string::npos;
                 at = text.find(opening, at + 1)) {
                const char before = at > 0 ? text[at - 1] : ' ';
                if (std::isalnum(static_cast<unsigned char>(before)) != 0 || before == '_') {
                    continue;
                }
                const std::size_t name = at + opening.size();
                const std::string read = text.substr(name, text.find('"', name) - name);
                if (read.starts_with(prefix)) {
                    names.insert(read);
                }
            }
        }
    }
    return names;
}

// A setting the program reads is told of in --help and the man page, each on a line of its
// own that says what it takes. Its readers take it from the table (platform/pc/settings.h),
// which --help is made from: a CA32K_ name read past the table would be told of nowhere.
TEST(Program, HelpAndTheManPageTellOfEverySettingRead) {
    EXPECT_EQ(names_read("getenv", "CA32K_"), std::set<std::string>{})
        << "read CA32K_ settings through platform/pc/settings.h";
    const std::set<std::string> names = names_read("setting", "");
    EXPECT_GE(names.size(), 8u) << "the scan found the settings";
    const std::string help = run_ca32k({"--help"}, "").out;
    const std::string page = man_page_text();
    for (const std::string& name : names) {
        EXPECT_NE(help.find("\n  " + name + " "), std::string::npos) << name << " in --help";
        EXPECT_NE(page.find(".B " + name + "\n"), std::string::npos) << name << " in the man page";
    }
    // ca32k-render runs the same code and names those it reads too: not CA32K_RATE, which --rate
    // is, nor CA32K_NEW_PATTERN, which it never reads: a render is the run its keys make.
    testing::ChildOptions render;
    render.command = {CA32K_RENDER_BINARY, "--help"};
    const std::string render_help = testing::run_process(render).out;
    for (const Setting& entry : kSettings) {
        if (entry.ca32k && entry.render != RenderUse::none) {
            EXPECT_NE(render_help.find(entry.name), std::string::npos)
                << entry.name << " in ca32k-render --help";
        }
    }
}

// Lines on standard error that are not the program's own ("ca32k: ...").
std::string foreign_lines(const std::string& err) {
    std::string foreign;
    std::size_t start = 0;
    while (start < err.size()) {
        const std::size_t end = err.find('\n', start);
        const std::string line = err.substr(start, end - start);
        if (line.rfind("ca32k: ", 0) != 0) {
            foreign += line + "\n";
        }
        start = end == std::string::npos ? err.size() : end + 1;
    }
    return foreign;
}

// The window device forced where no display can show it fails to open, as graphics hardware
// that is not there does; no video driver that shows nothing stands in for it, and no library
// talks on the terminal meanwhile.
TEST(Program, AForcedWindowWithoutADisplayFailsGraphicsStartUp) {
    const std::map<std::string, std::string> settings[] = {
        {{"CA32K_DEVICE", "sdl"}},
        {{"CA32K_DEVICE", "sdl"}, {"DISPLAY", ":9876"}},
        {{"CA32K_DEVICE", "auto"}, {"DISPLAY", ":9876"}},
    };
    for (const auto& env : settings) {
        testing::ChildOptions options;
        options.command = {CA32K_BINARY, "/V1"};
        options.input = "x";
        options.unset_env = {"DISPLAY",         "WAYLAND_DISPLAY", "XSCREENSAVER_WINDOW",
                             "SDL_VIDEODRIVER", "XDG_RUNTIME_DIR", "CA32K_DEVICE"};
        options.set_env = env;
        if (env.count("DISPLAY") != 0) {
            // libdbus, which SDL's X11 driver starts, keeps memory to the end (sanitizer builds).
            const char* asan = std::getenv("ASAN_OPTIONS");
            options.set_env["ASAN_OPTIONS"] =
                (asan != nullptr ? std::string(asan) + ":" : "") + "detect_leaks=0";
        }
        const auto result = testing::run_process(options, std::chrono::seconds(10));
        const std::string display = env.count("DISPLAY") != 0 ? env.at("DISPLAY") : "none";
        EXPECT_FALSE(result.timed_out) << "DISPLAY " << display;
        EXPECT_EQ(result.exit_code, 1) << "DISPLAY " << display;
        EXPECT_EQ(result.out, kNoHardware) << "DISPLAY " << display;
        EXPECT_EQ(foreign_lines(result.err), "") << "DISPLAY " << display;
    }
}

// A device asked for that this build left out is named as such before the failure, rather
// than looking like missing hardware or a bad setting.
TEST(Program, ADeviceLeftOutOfTheBuildIsNamed) {
    struct Case {
        const char* device;
        bool built;
        std::string line;
    };
#ifdef CA32K_WITH_SDL
    constexpr bool kWithSdl = true;
#else
    constexpr bool kWithSdl = false;
#endif
#ifdef CA32K_WITH_TERMINAL
    constexpr bool kWithTerminal = true;
#else
    constexpr bool kWithTerminal = false;
#endif
    const Case cases[] = {
        {"sdl", kWithSdl, "ca32k: this build has no window device (built without SDL)\n"},
        {"terminal", kWithTerminal,
         "ca32k: this build has no terminal device (built with CA32K_WITH_TERMINAL=OFF)\n"},
    };
    for (const Case& c : cases) {
        const auto result = run_ca32k({"/V1"}, "x", {{"CA32K_DEVICE", c.device}});
        EXPECT_EQ(result.exit_code, 1) << c.device;
        EXPECT_EQ(result.out, kNoHardware) << c.device;
        if (c.built) {
            EXPECT_EQ(result.err.find("this build has no"), std::string::npos) << result.err;
        } else {
            EXPECT_EQ(result.err, c.line);
        }
    }
}

TEST(Program, OtherArgumentsAreSkippedSilently) {
    const auto result = run_ca32k(
        {"--root", "-G", "G", "/", "/X", "/V2", "/Wabc", "/R=5", "-h", "--helpme", "--Help"});
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.out, kNoHardware);
    EXPECT_EQ(result.err, "");
}

} // namespace
} // namespace ca32k
