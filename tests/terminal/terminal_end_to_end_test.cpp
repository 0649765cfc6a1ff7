// The real program in a real terminal (a tmux pane): the mode menu, the picture in coloured
// half blocks, the keys, and the terminal given back as it was on every way out.
#include "tmux_pane.h"

#include "support/child_process.h"
#include "support/occurrences.h"
#include "support/read_file.h"
#include "support/recipe_command.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace ca32k::testing {
namespace {

const std::vector<std::string> kMenu = {
    "",
    "╔═Select Video Mode:═════╗",
    "║ [ 1 ] ... 320x200x32K  ║",
    "║ [ 2 ] ... 640x480x32K  ║",
    "║ [ 3 ] ... 800x600x32K  ║",
    "╚════════════════════════╝",
    "",
    ">",
};
const std::string kHalfBlock = "\u2580";
const std::string kKittyPause = "\x1b[57362u";

// The pane's shell runs the program, then shows how it ended and the terminal's modes.
std::string program(const std::string& arguments, const std::string& colours = "truecolor",
                    const std::string& settings = "") {
    return "ulimit -c 0; CA32K_DEVICE=terminal CA32K_COLORS=" + colours + " " + settings + " " +
           shell_quote(CA32K_BINARY) + " " + arguments +
           "; echo \"EXIT=$?\"; stty -a; echo STTY-END; exec sleep 600";
}

// The picture's cells, row by row, with the rows and columns around it left out, each as an
// upper half block in the colours of its two halves (the picture's cells are also drawn as lower
// half blocks, full blocks and spaces in a colour).
using Picture = std::vector<std::vector<PaneCell>>;

Picture picture_of(const PaneRows& rows) {
    Picture picture;
    for (const auto& row : rows) {
        std::vector<PaneCell> cells;
        for (const PaneCell& cell : row) {
            if (cell.text == kHalfBlock) {
                cells.push_back(cell);
            } else if (cell.text == "\u2584") {
                cells.push_back({kHalfBlock, cell.bg, cell.fg});
            } else if (cell.text == "\u2588") {
                cells.push_back({kHalfBlock, cell.fg, cell.fg});
            } else if (cell.text == " " && cell.bg != PaneCell::kDefault) {
                cells.push_back({kHalfBlock, cell.bg, cell.bg});
            }
        }
        if (!cells.empty()) {
            picture.push_back(cells);
        }
    }
    return picture;
}

bool is_grey(std::uint32_t rgb) {
    return ((rgb >> 16) & 0xFF) == ((rgb >> 8) & 0xFF) && ((rgb >> 8) & 0xFF) == (rgb & 0xFF);
}

// Symmetric left to right and top to bottom (a cell's upper pixel mirrors the lower pixel of
// the cell in the mirrored row), every row equally wide.
bool symmetric(const Picture& picture) {
    if (picture.size() < 2) {
        return false;
    }
    const std::size_t wide = picture[0].size();
    for (const auto& row : picture) {
        if (row.size() != wide || wide < 8) {
            return false;
        }
    }
    for (std::size_t r = 0; r < picture.size(); ++r) {
        const auto& row = picture[r];
        const auto& mirror = picture[picture.size() - 1 - r];
        for (std::size_t c = 0; c < wide; ++c) {
            if (row[c] != row[wide - 1 - c] || row[c].fg != mirror[c].bg) {
                return false;
            }
        }
    }
    return true;
}

bool all_grey(const Picture& picture) {
    for (const auto& row : picture) {
        for (const PaneCell& cell : row) {
            if (!is_grey(cell.fg) || !is_grey(cell.bg)) {
                return false;
            }
        }
    }
    return !picture.empty();
}

bool colourful(const Picture& picture) {
    std::set<std::uint32_t> colours;
    for (const auto& row : picture) {
        for (const PaneCell& cell : row) {
            if (!is_grey(cell.fg)) {
                colours.insert(cell.fg);
            }
        }
    }
    return colours.size() > 10;
}

std::set<std::string> words(const std::vector<std::string>& lines) {
    std::set<std::string> found;
    for (const std::string& line : lines) {
        std::istringstream in(line);
        std::string word;
        while (in >> word) {
            while (!word.empty() && word.back() == ';') {
                word.pop_back();
            }
            found.insert(word);
        }
    }
    return found;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line + "\n";
    }
    return text;
}

class TerminalEndToEnd : public ::testing::Test {
  protected:
    void start(const std::string& arguments, int columns = 60, int rows = 20,
               const std::string& colours = "truecolor", const std::string& settings = "") {
        pane_ = std::make_unique<TmuxPane>(columns, rows, program(arguments, colours, settings));
    }

    void answer_menu_and_wait_for_picture() {
        ASSERT_TRUE(wait_until([&] {
            return pane_->text().size() >= kMenu.size() && pane_->text()[7] == ">";
        })) << joined(pane_->text());
        pane_->send_keys({"1", "Enter"});
        wait_for_picture([](const Picture& p) { return colourful(p); }, "a coloured picture");
    }

    // Waits until a captured picture is whole (symmetric) and shows what `wanted` asks.
    Picture wait_for_picture(const std::function<bool(const Picture&)>& wanted,
                             const std::string& what) {
        Picture last;
        const bool seen = wait_until([&] {
            last = picture_of(pane_->cells());
            return symmetric(last) && wanted(last);
        });
        EXPECT_TRUE(seen) << "no " << what << " in\n" << joined(pane_->text());
        return last;
    }

    int program_pid() const { return pane_->child_pid(); }

    // The program has ended with `exit_line`, and the terminal is back in text mode with its
    // modes as before and the screen from before graphics mode.
    void expect_terminal_restored(const std::string& exit_line, bool menu_shown = true) {
        std::vector<std::string> lines;
        ASSERT_TRUE(wait_until([&] {
            lines = pane_->text(true);
            for (const std::string& line : lines) {
                if (line.find("EXIT=") != std::string::npos) {
                    // stty -a is all out: its lines come in several writes
                    return joined(lines).find("STTY-END") != std::string::npos;
                }
            }
            return false;
        })) << joined(lines);
        EXPECT_NE(std::find(lines.begin(), lines.end(), exit_line), lines.end()) << joined(lines);
        for (std::size_t i = 1; menu_shown && i < kMenu.size() - 1; ++i) {
            EXPECT_EQ(lines[i], kMenu[i]) << "the text screen came back";
        }
        const std::set<std::string> modes = words(lines);
        for (const char* mode : {"echo", "icanon", "isig", "iexten", "icrnl", "ixon"}) {
            EXPECT_EQ(modes.count(mode), 1u) << mode << " is back on\n" << joined(lines);
        }
        EXPECT_EQ(pane_->format("alternate_on"), "0");
        EXPECT_EQ(pane_->format("cursor_flag"), "1");
    }

    std::unique_ptr<TmuxPane> pane_;
};

TEST_F(TerminalEndToEnd, MenuPictureKeysAndEscGiveTheTerminalBack) {
    start("");
    ASSERT_TRUE(wait_until(
        [&] { return pane_->text().size() >= kMenu.size() && pane_->text()[7] == ">"; }));
    const std::vector<std::string> menu = pane_->text();
    for (std::size_t i = 0; i < kMenu.size(); ++i) {
        EXPECT_EQ(menu[i], kMenu[i]) << "menu line " << i;
    }
    for (std::size_t i = kMenu.size(); i < menu.size(); ++i) {
        EXPECT_EQ(menu[i], "") << "nothing after the prompt";
    }
    EXPECT_EQ(pane_->format("cursor_x") + "," + pane_->format("cursor_y"), "1,7")
        << "the cursor right after the prompt";

    pane_->send_keys({"1", "Enter"});
    wait_for_picture(colourful, "coloured, symmetric picture");
    EXPECT_EQ(pane_->format("alternate_on"), "1");
    EXPECT_EQ(pane_->format("cursor_flag"), "0");
    const int pid = program_pid();

    pane_->send_keys({"g"});
    wait_for_picture(all_grey, "grey picture");

    // Another key, Ctrl+C among them, starts a new pattern in the same rendering: still grey,
    // still running.
    const Picture before = picture_of(pane_->cells());
    pane_->send_keys({"x"});
    pane_->send_keys({"C-c"});
    wait_for_picture([&](const Picture& p) { return all_grey(p) && p != before; },
                     "new grey picture");
    EXPECT_TRUE(process_exists(pid)) << "Ctrl+C is a key, not an interrupt";

    pane_->send_keys({"G"});
    wait_for_picture(colourful, "coloured picture again");

    pane_->send_keys({"Escape"});
    expect_terminal_restored("EXIT=0");
}

// At one generation in ten seconds, a key acts during the wait, at once: g brings a grey
// picture, and Esc ends the program long before the next generation is due.
TEST_F(TerminalEndToEnd, AKeyActsAtOnceDuringALongWait) {
    start("/V1", 60, 20, "truecolor", "CA32K_RATE=0.1");
    wait_for_picture(colourful, "coloured picture");
    const int pid = program_pid();
    pane_->send_keys({"g"});
    EXPECT_TRUE(wait_until(
        [&] {
            const Picture picture = picture_of(pane_->cells());
            return symmetric(picture) && all_grey(picture);
        },
        std::chrono::milliseconds(5000)))
        << "g was not taken at once";
    pane_->send_keys({"Escape"});
    EXPECT_TRUE(wait_until([&] { return !process_exists(pid); }, std::chrono::milliseconds(5000)))
        << "Esc did not end the program long before the next generation";
    expect_terminal_restored("EXIT=0", false);
}

TEST_F(TerminalEndToEnd, PauseHoldsThePictureUntilPressedAgain) {
    start("");
    answer_menu_and_wait_for_picture();
    pane_->send_bytes(kKittyPause); // the Pause key as the kitty keyboard protocol sends it
    PaneRows held;
    ASSERT_TRUE(wait_until([&] {
        const PaneRows first = pane_->cells();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        held = pane_->cells();
        const Picture picture = picture_of(held);
        return symmetric(picture) && picture == picture_of(first);
    })) << "the picture stands still";
    pane_->send_keys({"Escape"}); // discarded while paused, as on the PC
    pane_->send_bytes(kKittyPause);
    ASSERT_TRUE(wait_until([&] {
        const Picture now = picture_of(pane_->cells());
        return !now.empty() && now != picture_of(held);
    })) << "the picture moves again";
    EXPECT_TRUE(process_exists(program_pid())) << "the Esc typed during the pause was dropped";
    pane_->send_keys({"Escape"});
    expect_terminal_restored("EXIT=0");
}

// F9 in the terminal: the mode from the menu, /W0.5 and /R70000 (its low 16 bits count), keys,
// Pause, F9. Once the terminal is back to text the line is there, with the end's after it
// (standard error is the terminal), and its command, run through the shell, writes a PNG equal
// to the half blocks the terminal showed: 24-bit colour, in a pane the picture fills at its own
// size, a cell's upper half one pixel and its lower half the next.
TEST_F(TerminalEndToEnd, F9GivesTheCommandThatMakesThePicture) {
    start("/W0.5 /R70000", 320, 100, "truecolor", "CA32K_RATE=20");
    answer_menu_and_wait_for_picture();
    for (const char* key : {"g", "x", "F1"}) {
        const Picture before = picture_of(pane_->cells());
        pane_->send_keys({key});
        wait_for_picture([&](const Picture& now) { return now != before; }, "new pattern");
    }
    pane_->send_bytes(kKittyPause);
    Picture held;
    ASSERT_TRUE(wait_until([&] {
        const Picture first = picture_of(pane_->cells());
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        held = picture_of(pane_->cells());
        return symmetric(held) && held == first;
    })) << "the picture stands still";
    pane_->send_keys({"F9"});
    pane_->send_bytes(kKittyPause);
    pane_->send_keys({"Escape"});
    expect_terminal_restored("EXIT=0", false);
    const std::vector<RecipeLine> lines = recipe_lines(joined(pane_->text(true)));
    ASSERT_EQ(lines.size(), 2u) << joined(pane_->text(true));
    EXPECT_TRUE(
        lines[0].command.starts_with("ca32k-render --mode 1 --seed 4464 --window 0.5 --keys "))
        << lines[0].command;
    EXPECT_GE(lines[1].generation, lines[0].generation);

    std::string error;
    const std::optional<RgbPicture> made =
        recreate(lines[0], CA32K_RENDER_BINARY, pane_->directory(), error);
    ASSERT_TRUE(made) << error;
    ASSERT_EQ(held.size() * 2, static_cast<std::size_t>(made->height));
    int differing = 0;
    for (std::size_t row = 0; row < held.size(); ++row) {
        ASSERT_EQ(held[row].size(), static_cast<std::size_t>(made->width));
        for (std::size_t column = 0; column < held[row].size(); ++column) {
            for (const auto& [half, colour] :
                 {std::pair{0, held[row][column].fg}, std::pair{1, held[row][column].bg}}) {
                const auto pixel =
                    made->at(static_cast<int>(column), static_cast<int>(2 * row) + half);
                differing += colour != ((std::uint32_t{pixel[0]} << 16) |
                                        (std::uint32_t{pixel[1]} << 8) | pixel[2]);
            }
        }
    }
    EXPECT_EQ(differing, 0) << "pixels of the terminal unlike the command's PNG";
}

class TerminalSignal : public TerminalEndToEnd, public ::testing::WithParamInterface<int> {};

TEST_P(TerminalSignal, RestoresTheTerminalAndEndsByTheSignal) {
    const int signal_number = GetParam();
    start("");
    answer_menu_and_wait_for_picture();
    const int pid = program_pid();
    ASSERT_TRUE(process_exists(pid));
    ASSERT_EQ(kill(pid, signal_number), 0);
    if (signal_number == SIGSEGV) {
        // A sanitizer build reports the crash and exits with its own code.
        std::vector<std::string> lines;
        ASSERT_TRUE(wait_until([&] {
            lines = pane_->text();
            return joined(lines).find("EXIT=") != std::string::npos;
        }));
        EXPECT_EQ(joined(lines).find("EXIT=0\n"), std::string::npos);
        const std::string text = joined(lines);
        const std::string code = text.substr(text.find("EXIT=") + 5);
        expect_terminal_restored("EXIT=" + code.substr(0, code.find('\n')));
        return;
    }
    expect_terminal_restored("EXIT=" + std::to_string(128 + signal_number));
}

INSTANTIATE_TEST_SUITE_P(Signals, TerminalSignal,
                         ::testing::Values(SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGABRT, SIGSEGV),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

TEST_F(TerminalEndToEnd, ClosingThePaneEndsTheProgram) {
    start("");
    answer_menu_and_wait_for_picture();
    const int pid = program_pid();
    ASSERT_TRUE(process_exists(pid));
    pane_->kill_pane();
    EXPECT_TRUE(wait_until([&] { return !process_exists(pid); }))
        << "the program went on after its terminal was closed";
}

TEST_F(TerminalEndToEnd, TooSmallShowsANoticeAndAResizeBringsThePicture) {
    start("/V2", 6, 4);
    ASSERT_TRUE(wait_until([&] {
        const auto lines = pane_->text();
        return !lines.empty() && lines[0] == "Termin";
    })) << joined(pane_->text());
    pane_->resize(70, 24);
    wait_for_picture(colourful, "picture after the resize");
    const Picture picture = picture_of(pane_->cells());
    EXPECT_EQ(picture.size(), 24u);
    EXPECT_EQ(picture[0].size(), 64u); // 640x480 in 70x48 pixels: 64 wide, aspect kept
    pane_->send_keys({"Escape"});
    std::vector<std::string> lines;
    ASSERT_TRUE(wait_until([&] {
        lines = pane_->text();
        return joined(lines).find("EXIT=0\n") != std::string::npos;
    })) << joined(lines);
}

// A terminal that answers the kitty keyboard query gets the protocol turned on, and off again
// at the end; its Esc key comes as a sequence of its own.
TEST_F(TerminalEndToEnd, KittyKeyboardProtocolIsTurnedOnAndOff) {
    start("/V1");
    const std::string output = pane_->directory() + "/output";
    pane_->run({"pipe-pane", "-t", "0", "cat > " + shell_quote(output)});
    ASSERT_TRUE(wait_until([&] { return read_file(output).find("\u2580") != std::string::npos; }));
    pane_->send_bytes("\x1b[?1u"); // the answer a kitty-speaking terminal gives
    EXPECT_TRUE(wait_until([&] { return read_file(output).find("\x1b[>1u") != std::string::npos; }))
        << "the protocol is turned on";
    pane_->send_bytes("\x1b[27u");
    expect_terminal_restored("EXIT=0", false);
    const std::string all = read_file(output);
    EXPECT_NE(all.find("\x1b[<u", all.find("\x1b[>1u")), std::string::npos) << "and off again";
}

TEST_F(TerminalEndToEnd, PaletteColoursWhenAsked) {
    start("/V1", 60, 20, "256");
    ASSERT_TRUE(wait_until([&] {
        const Picture picture = picture_of(pane_->cells());
        return symmetric(picture) && (picture[0][0].fg & 0x1000000) != 0;
    })) << "the picture in palette colours";
    pane_->send_keys({"g"});
    ASSERT_TRUE(wait_until([&] {
        const Picture picture = picture_of(pane_->cells());
        for (const auto& row : picture) {
            for (const PaneCell& cell : row) {
                for (const std::uint32_t colour : {cell.fg & 0xFF, cell.bg & 0xFF}) {
                    const bool grey = colour >= 232 || colour == 16 || colour == 59 ||
                                      colour == 102 || colour == 145 || colour == 188 ||
                                      colour == 231;
                    if (!grey) {
                        return false;
                    }
                }
            }
        }
        return symmetric(picture);
    })) << "every palette colour grey";
    pane_->send_keys({"Escape"});
    expect_terminal_restored("EXIT=0", false);
}

// F12 saves the screen and is no key for the program; the line naming the file waits until the
// terminal is back to text.
TEST_F(TerminalEndToEnd, F12SavesTheScreen) {
    start("/V1");
    wait_for_picture(colourful, "coloured picture");
    const std::string saved = pane_->directory() + "/ca32k-0001.png";
    pane_->send_keys({"F12"});
    ASSERT_TRUE(wait_until([&] { return read_file(saved).size() > 100; })) << saved;
    EXPECT_EQ(read_file(saved).substr(1, 3), "PNG");
    pane_->send_keys({"Escape"});
    expect_terminal_restored("EXIT=0", false);
    EXPECT_EQ(pane_->text(true)[0], "ca32k: saved ca32k-0001.png");
}

// In ca32k-render --view the same key saves the screen, and the line names that program.
TEST_F(TerminalEndToEnd, F12InTheRenderViewNamesTheRenderProgram) {
    pane_ = std::make_unique<TmuxPane>(60, 20,
                                       "CA32K_DEVICE=terminal CA32K_COLORS=truecolor " +
                                           shell_quote(CA32K_RENDER_BINARY) +
                                           " --view --quiet; echo \"EXIT=$?\"; stty -a; echo "
                                           "STTY-END; exec sleep 600");
    wait_for_picture(colourful, "coloured picture");
    const std::string saved = pane_->directory() + "/ca32k-0001.png";
    pane_->send_keys({"F12"});
    ASSERT_TRUE(wait_until([&] { return read_file(saved).size() > 100; })) << saved;
    pane_->send_keys({"Escape"});
    expect_terminal_restored("EXIT=0", false);
    EXPECT_EQ(pane_->text(true)[0], "ca32k-render: saved ca32k-0001.png");
}

// When the terminal cannot be used, the start-up failure path runs and the terminal is as it
// was.
TEST_F(TerminalEndToEnd, UnusableSettingEndsThroughTheStartUpFailure) {
    start("", 60, 20, "16");
    ASSERT_TRUE(wait_until(
        [&] { return pane_->text().size() >= kMenu.size() && pane_->text()[7] == ">"; }));
    pane_->send_keys({"1", "Enter"});
    ASSERT_TRUE(wait_until([&] {
        return joined(pane_->text()).find("Press any key to halt:") != std::string::npos;
    })) << joined(pane_->text());
    const std::string text = joined(pane_->text());
    EXPECT_NE(text.find("ca32k: CA32K_COLORS=16 is not one of truecolor, 256\n"),
              std::string::npos);
    ASSERT_NE(text.find("Graphics error: Graphics error\n"), std::string::npos) << text;
    EXPECT_LT(text.find("ca32k: CA32K_COLORS=16"), text.find("Graphics error: Graphics error\n"))
        << "the setting is named first, and no second, misleading reason follows";
    pane_->send_keys({"x"});
    expect_terminal_restored("Press any key to halt:EXIT=1");
}

// The mode words of `stty -a` output that graphics mode changes.
std::set<std::string> text_modes(const std::string& stty_output) {
    const std::vector<std::string> lines = split_lines(stty_output);
    std::set<std::string> found;
    for (const std::string& word : words(lines)) {
        for (const char* mode : {"echo", "icanon", "isig", "iexten", "icrnl", "ixon", "opost"}) {
            if (word == mode || word == std::string("-") + mode) {
                found.insert(word);
            }
        }
    }
    return found;
}

const std::set<std::string> kTextModes = {"echo",  "icanon", "isig", "iexten",
                                          "icrnl", "ixon",   "opost"};
const std::set<std::string> kRawModes = {"-echo",  "-icanon", "-isig", "-iexten",
                                         "-icrnl", "-ixon",   "-opost"};

std::string stty_of(const std::string& tty) {
    ChildOptions options;
    options.command = {"stty", "-a", "-F", tty};
    return run_process(options).out;
}

// Job control, with a shell that has it on (set -m), as an interactive one does. SIGTSTP gives
// the terminal back before the program stops; SIGCONT takes it again -- raw modes, alternate
// screen, hidden cursor, the kitty keyboard protocol -- and draws the picture whole, also after
// a SIGSTOP, which no program can catch. While the program is stopped, the shell records
// `stty -a` and then puts back the modes it had, as interactive shells do.
struct Stop {
    const char* name;
    int signal;
    bool given_back; // the terminal is as before while stopped
};

void PrintTo(const Stop& stop, std::ostream* out) {
    *out << stop.name;
}

class TerminalJobControl : public TerminalEndToEnd, public ::testing::WithParamInterface<Stop> {};

TEST_P(TerminalJobControl, StopsWithTheTerminalGivenBackAndTakesItAgain) {
    const Stop& stop = GetParam();
    const std::string script =
        "stty -g > modes; stty -a > before; set -m; CA32K_DEVICE=terminal CA32K_COLORS=truecolor " +
        shell_quote(CA32K_BINARY) +
        " /V1; echo STOPPED=$?; stty -a > s; mv s stopped; stty \"$(cat modes)\"; "
        "until [ -e go ]; do sleep 0.05; done; fg; echo \"EXIT=$?\"; stty -a; echo STTY-END; exec "
        "sleep 600";
    pane_ = std::make_unique<TmuxPane>(60, 20,
                                       "exec bash --norc --noprofile -c " + shell_quote(script));
    const std::string directory = pane_->directory();
    const std::string output = directory + "/output";
    pane_->run({"pipe-pane", "-t", "0", "cat > " + shell_quote(output)});
    wait_for_picture(colourful, "coloured picture");
    pane_->send_bytes("\x1b[?1u"); // a kitty-speaking terminal's answer
    ASSERT_TRUE(wait_until([&] { return occurrences(read_file(output), "\x1b[>1u") == 1; }));
    const int pid = pane_->descendant_running(CA32K_BINARY);
    ASSERT_NE(pid, 0);

    // Paused, the picture no longer changes: only a whole redraw brings it back after the stop.
    pane_->send_bytes(kKittyPause);
    Picture paused;
    ASSERT_TRUE(wait_until([&] {
        const Picture first = picture_of(pane_->cells());
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        paused = picture_of(pane_->cells());
        return symmetric(paused) && paused == first;
    }));

    ASSERT_EQ(kill(pid, stop.signal), 0);
    ASSERT_TRUE(wait_until([&] { return !read_file(directory + "/stopped").empty(); }))
        << joined(pane_->text());
    if (stop.given_back) {
        EXPECT_EQ(text_modes(read_file(directory + "/stopped")), kTextModes);
        EXPECT_EQ(pane_->format("alternate_on"), "0");
        EXPECT_EQ(pane_->format("cursor_flag"), "1");
        const std::string sent = read_file(output);
        EXPECT_NE(sent.find("\x1b[<u", sent.rfind("\x1b[>1u")), std::string::npos)
            << "the kitty protocol is off while stopped";
    }

    std::ofstream(directory + "/go").put('\n');
    const std::string tty = pane_->format("pane_tty");
    EXPECT_TRUE(wait_until([&] {
        return pane_->format("alternate_on") == "1" && pane_->format("cursor_flag") == "0" &&
               text_modes(stty_of(tty)) == kRawModes;
    })) << "graphics mode again after the continue: "
        << stty_of(tty);
    EXPECT_TRUE(wait_until([&] { return picture_of(pane_->cells()) == paused; }))
        << "the picture drawn whole again\n"
        << joined(pane_->text());
    EXPECT_TRUE(wait_until([&] { return occurrences(read_file(output), "\x1b[>1u") == 2; }))
        << "the kitty protocol on again";

    pane_->send_bytes(kKittyPause);
    pane_->send_bytes("\x1b[27u"); // Esc, as the kitty protocol sends it
    expect_terminal_restored("EXIT=0", false);
    EXPECT_EQ(text_modes(read_file(directory + "/before")), kTextModes);
}

INSTANTIATE_TEST_SUITE_P(Stops, TerminalJobControl,
                         ::testing::Values(Stop{"SIGTSTP", SIGTSTP, true},
                                           Stop{"SIGSTOP", SIGSTOP, false}),
                         [](const auto& info) { return std::string(info.param.name); });

std::vector<std::string> checksum_lines(const std::vector<std::string>& lines) {
    std::vector<std::string> found;
    for (const std::string& line : lines) {
        const std::size_t space = line.find(' ');
        const bool numbered = space != std::string::npos && space > 0 &&
                              line.find_first_not_of("0123456789") == space;
        const bool final = line.rfind("final ", 0) == 0;
        if ((numbered || final) && line.size() - line.rfind(' ') - 1 == 64) {
            found.push_back(line);
        }
    }
    return found;
}

std::vector<std::string> headless_checksums(const std::vector<std::string>& arguments) {
    ChildOptions options;
    options.command = {CA32K_RENDER_BINARY, "--quiet", "--checksum"};
    options.command.insert(options.command.end(), arguments.begin(), arguments.end());
    return split_lines(run_process(options).out);
}

// ca32k-render --view in the terminal: whichever way it ends, nothing reaches the terminal after
// the terminal was given back, and every checksum line is on standard output, after the picture.
struct RenderEnd {
    const char* name;
    int signal; // 0: Esc
    int exit_code;
};

void PrintTo(const RenderEnd& end, std::ostream* out) {
    *out << end.name;
}

class TerminalRenderView : public TerminalEndToEnd,
                           public ::testing::WithParamInterface<RenderEnd> {};

TEST_P(TerminalRenderView, KeepsItsLinesAndDrawsNothingAfterTheEnd) {
    const RenderEnd& end = GetParam();
    pane_ = std::make_unique<TmuxPane>(100, 30,
                                       "CA32K_DEVICE=terminal CA32K_COLORS=truecolor " +
                                           shell_quote(CA32K_RENDER_BINARY) +
                                           " --view --rate 60 --checksum --every 10; echo "
                                           "\"EXIT=$?\"; stty -a; echo STTY-END; exec sleep 600");
    const std::string output = pane_->directory() + "/output";
    pane_->run({"pipe-pane", "-t", "0", "cat > " + shell_quote(output)});
    wait_for_picture(colourful, "coloured picture");
    for (int change = 0; change < 12; ++change) { // generation 10 at least
        const Picture before = picture_of(pane_->cells());
        ASSERT_TRUE(wait_until([&] { return picture_of(pane_->cells()) != before; }));
    }
    if (end.signal == 0) {
        pane_->send_keys({"Escape"});
    } else {
        const int pid = pane_->descendant_running(CA32K_RENDER_BINARY);
        ASSERT_NE(pid, 0);
        ASSERT_EQ(kill(pid, end.signal), 0);
    }
    expect_terminal_restored("EXIT=" + std::to_string(end.exit_code), false);

    const std::string sent = read_file(output);
    const std::size_t restored = sent.rfind("\x1b[?1049l");
    ASSERT_NE(restored, std::string::npos);
    EXPECT_EQ(sent.find(kHalfBlock, restored), std::string::npos)
        << "picture drawn after the terminal was given back";

    const std::vector<std::string> lines = checksum_lines(pane_->text(true));
    ASSERT_GE(lines.size(), 2u) << joined(pane_->text(true));
    const std::string& last = lines.back();
    const bool final = last.rfind("final ", 0) == 0;
    EXPECT_EQ(final, end.signal == 0) << "a final line only after Esc";
    const std::string last_generation =
        final ? last.substr(6, last.rfind(' ') - 6) : last.substr(0, last.find(' '));
    std::vector<std::string> headless =
        headless_checksums({"--every", "10", "--generations", last_generation});
    if (!final && !headless.empty()) {
        headless.pop_back(); // its final line
    }
    EXPECT_EQ(lines, headless) << "the same lines as a run without the display";
}

INSTANTIATE_TEST_SUITE_P(Ends, TerminalRenderView,
                         ::testing::Values(RenderEnd{"Esc", 0, 0}, RenderEnd{"SIGINT", SIGINT, 130},
                                           RenderEnd{"SIGTERM", SIGTERM, 143}),
                         [](const auto& info) { return std::string(info.param.name); });

// Flat out in a large pane, every frame rewrites most of the pane's cells, more than tmux takes
// in at once, so the terminal's thread is in the middle of writing one most of the time. A
// signal then, on the sweep's thread, must still leave nothing drawn after the terminal is given
// back: not by ca32k, which the signal ends, nor by ca32k-render --view, which goes on after
// SIGINT until it has ended the run.
struct SignalWhileDrawing {
    const char* name;
    const char* program; // ca32k or ca32k-render
    int signal;
};

void PrintTo(const SignalWhileDrawing& run, std::ostream* out) {
    *out << run.name;
}

class TerminalSignalWhileDrawing : public TerminalEndToEnd,
                                   public ::testing::WithParamInterface<SignalWhileDrawing> {};

TEST_P(TerminalSignalWhileDrawing, DrawsNothingAfterTheRestore) {
    const SignalWhileDrawing& run = GetParam();
    const bool render = std::string(run.program) == "ca32k-render";
    const std::string command =
        render ? shell_quote(CA32K_RENDER_BINARY) + " --mode 2 --view --rate max"
               : "CA32K_RATE=max " + shell_quote(CA32K_BINARY) + " /V2";
    pane_ = std::make_unique<TmuxPane>(
        200, 60,
        "ulimit -c 0; CA32K_DEVICE=terminal CA32K_COLORS=truecolor " + command +
            "; echo \"EXIT=$?\"; stty -a; echo STTY-END; exec sleep 600");
    const std::string output = pane_->directory() + "/output";
    pane_->run({"pipe-pane", "-t", "0", "cat > " + shell_quote(output)});
    // A few whole pictures' worth of frames (one is about 0.4 MB here) have gone out.
    ASSERT_TRUE(wait_until([&] { return read_file(output).size() > 3'000'000; }))
        << read_file(output).size() << " bytes of frames";
    const int pid = pane_->descendant_running(render ? CA32K_RENDER_BINARY : CA32K_BINARY);
    ASSERT_NE(pid, 0);
    ASSERT_EQ(kill(pid, run.signal), 0);
    expect_terminal_restored("EXIT=" + std::to_string(128 + run.signal), false);

    const std::string sent = read_file(output);
    const std::size_t restored = sent.rfind("\x1b[?1049l");
    ASSERT_NE(restored, std::string::npos);
    const std::string after = sent.substr(restored);
    EXPECT_EQ(after.find(kHalfBlock), std::string::npos) << "picture drawn after the restore";
    EXPECT_EQ(after.find("\x1b[38;2;"), std::string::npos) << "colours sent after the restore";
    EXPECT_EQ(sent.find("\x1b[?1049h", restored), std::string::npos)
        << "the alternate screen taken again";
}

INSTANTIATE_TEST_SUITE_P(
    Signals, TerminalSignalWhileDrawing,
    ::testing::Values(SignalWhileDrawing{"ca32k_SIGTERM", "ca32k", SIGTERM},
                      SignalWhileDrawing{"ca32k_SIGHUP", "ca32k", SIGHUP},
                      SignalWhileDrawing{"ca32k_SIGINT", "ca32k", SIGINT},
                      SignalWhileDrawing{"ca32k_SIGQUIT", "ca32k", SIGQUIT},
                      SignalWhileDrawing{"render_SIGINT", "ca32k-render", SIGINT},
                      SignalWhileDrawing{"render_SIGTERM", "ca32k-render", SIGTERM}),
    [](const auto& info) { return std::string(info.param.name); });

// A terminal that TERM calls dumb, or does not name, is no display: with CA32K_DEVICE=terminal
// start-up fails and says why; in auto mode it fails as with no device at all.
struct DumbTerminal {
    const char* name;
    const char* environment; // before the program on the shell's command line
    const char* message;     // from the device; empty: none
};

void PrintTo(const DumbTerminal& terminal, std::ostream* out) {
    *out << terminal.name;
}

class TerminalDumb : public TerminalEndToEnd, public ::testing::WithParamInterface<DumbTerminal> {};

TEST_P(TerminalDumb, IsNoDisplay) {
    const DumbTerminal& terminal = GetParam();
    pane_ = std::make_unique<TmuxPane>(
        100, 20,
        std::string("env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER ") +
            terminal.environment + " " + shell_quote(CA32K_BINARY) +
            " /V1; echo \"EXIT=$?\"; stty -a; echo STTY-END; exec sleep 600");
    const std::string output = pane_->directory() + "/output";
    pane_->run({"pipe-pane", "-t", "0", "cat > " + shell_quote(output)});
    ASSERT_TRUE(wait_until([&] {
        return joined(pane_->text()).find("Press any key to halt:") != std::string::npos;
    })) << joined(pane_->text());
    const std::string text = joined(pane_->text());
    EXPECT_NE(text.find("Graphics error: Graphics hardware not detected\n"), std::string::npos);
    if (*terminal.message != '\0') {
        EXPECT_NE(text.find(std::string("ca32k: ") + terminal.message + "\n"), std::string::npos)
            << text;
    } else {
        EXPECT_EQ(text.find("ca32k: "), std::string::npos) << text;
    }
    pane_->send_keys({"x"});
    expect_terminal_restored("Press any key to halt:EXIT=1", false);
    EXPECT_EQ(read_file(output).find("\x1b[?1049h"), std::string::npos)
        << "the alternate screen was never taken";
}

INSTANTIATE_TEST_SUITE_P(
    Terms, TerminalDumb,
    ::testing::Values(
        DumbTerminal{"dumb_forced", "CA32K_DEVICE=terminal TERM=dumb",
                     "TERM=dumb: the terminal cannot show the picture"},
        DumbTerminal{"unset_forced", "-u TERM CA32K_DEVICE=terminal",
                     "TERM is not set: the terminal cannot be told how to show the picture"},
        DumbTerminal{"empty_forced", "CA32K_DEVICE=terminal TERM=",
                     "TERM is empty: the terminal cannot be told how to show the picture"},
        DumbTerminal{"dumb_auto", "CA32K_DEVICE=auto TERM=dumb", ""},
        DumbTerminal{"unset_auto", "-u TERM CA32K_DEVICE=auto", ""}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace ca32k::testing
