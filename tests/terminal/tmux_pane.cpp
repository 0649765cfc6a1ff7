/*
 * Drives a program inside a detached tmux session, so that a test can type into it, resize it and
 * read back what its screen shows. The constructor makes a temporary directory, starts a tmux
 * server on a socket there and notes the process id of the pane's shell; the methods that look for
 * child processes start from that id. Input, captures and queries each run one tmux command
 * against that socket through run(). The coloured capture also goes through a small parser that
 * turns escape sequences into a colour pair for each character.
 */
#include "tmux_pane.h"

#include "support/child_process.h"
#include "support/process_status.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <unistd.h>

namespace ca32k::testing {

// A final newline adds no empty line: "a\n\nb\n" gives "a", "" and "b", and empty text gives no
// lines at all.
std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        lines.push_back(line);
    }
    return lines;
}

namespace {

// One line of capture-pane -e: SGR sequences and UTF-8 characters. tmux carries colours from
// one line on to the next without repeating them, so `fg` and `bg` go on across lines.
std::vector<PaneCell> parse_line(const std::string& line, std::uint32_t& fg, std::uint32_t& bg) {
    std::vector<PaneCell> cells;
    for (std::size_t i = 0; i < line.size();) {
        if (line[i] == '\x1b' && i + 1 < line.size() && line[i + 1] == '[') {
            // The parameters run up to the first byte from 0x40 to 0x7E, which ends the sequence
            // and tells its kind. Only 'm' changes colours; other kinds are skipped.
            std::size_t end = i + 2;
            while (end < line.size() && !(line[end] >= 0x40 && line[end] <= 0x7E)) {
                ++end;
            }
            if (end < line.size() && line[end] == 'm') {
                std::vector<unsigned> p;
                unsigned n = 0;
                for (std::size_t k = i + 2; k < end; ++k) {
                    if (line[k] == ';' || line[k] == ':') {
                        p.push_back(n);
                        n = 0;
                    } else {
                        // An empty parameter counts as 0, so a bare ESC[m resets both colours just
                        // as ESC[0m does.
                        n = n * 10 + static_cast<unsigned>(line[k] - '0');
                    }
                }
                p.push_back(n);
                for (std::size_t k = 0; k < p.size(); ++k) {
                    if (p[k] == 0) {
                        fg = bg = PaneCell::kDefault;
                    } else if (p[k] == 39) {
                        fg = PaneCell::kDefault;
                    } else if (p[k] == 49) {
                        bg = PaneCell::kDefault;
                    } else if ((p[k] == 38 || p[k] == 48) && k + 4 < p.size() && p[k + 1] == 2) {
                        (p[k] == 38 ? fg : bg) = p[k + 2] << 16 | p[k + 3] << 8 | p[k + 4];
                        // The colour's own numbers must be stepped over, or they would be read as
                        // codes: in 38;2;255;0;0, which gives 0xFF0000, the zeros would reset both
                        // colours.
                        k += 4;
                    } else if ((p[k] == 38 || p[k] == 48) && k + 2 < p.size() && p[k + 1] == 5) {
                        (p[k] == 38 ? fg : bg) = 0x1000000 | p[k + 2];
                        // Bit 24 keeps palette entries apart from direct colours: 38;5;5 gives
                        // 0x1000005, while 38;2;0;0;5 gives 0x000005.
                        k += 2;
                    }
                }
            }
            // For a sequence cut off by the end of the line this goes past the size, which ends
            // the loop.
            i = end + 1;
            continue;
        }
        const auto lead = static_cast<unsigned char>(line[i]);
        // The first byte gives the length of a UTF-8 character: 0xE2 starts one of three bytes.
        // Entries therefore count characters, not bytes.
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        cells.push_back({line.substr(i, length), fg, bg});
        i += length;
    }
    return cells;
}

} // namespace

// Inside single quotes the shell takes everything literally but the quote itself, so each one
// closes the string, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
std::string shell_quote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'') {
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    return quoted + "'";
}

TmuxPane::TmuxPane(int columns, int rows, const std::string& command) {
    std::string pattern = (std::filesystem::temp_directory_path() / "ca32k-tmux-XXXXXX").string();
    // mkdtemp writes the name it chose over the X's, so the path is copied only afterwards.
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot make a directory for tmux");
    }
    directory_ = pattern;
    socket_ = directory_ + "/socket";
    run({"new-session", "-d", "-x", std::to_string(columns), "-y", std::to_string(rows), "-c",
         directory_, command});
    // Needs the session to exist already. If tmux gives no number, atoi leaves 0 here.
    shell_pid_ = std::atoi(format("pane_pid").c_str());
}

// The server is stopped before its directory, which holds the socket, is removed. The error_code
// overload keeps a failed removal from throwing out of the destructor.
TmuxPane::~TmuxPane() {
    run({"kill-server"});
    std::error_code ignored;
    std::filesystem::remove_all(directory_, ignored);
}

std::string TmuxPane::run(const std::vector<std::string>& arguments) const {
    ChildOptions options;
    // An empty configuration and a socket of its own keep the user's tmux settings and sessions
    // out of the test.
    options.command = {"tmux", "-f", "/dev/null", "-S", socket_};
    options.command.insert(options.command.end(), arguments.begin(), arguments.end());
    return run_process(options).out;
}

void TmuxPane::send_keys(const std::vector<std::string>& keys) const {
    std::vector<std::string> arguments = {"send-keys", "-t", "0"};
    arguments.insert(arguments.end(), keys.begin(), keys.end());
    run(arguments);
}

void TmuxPane::send_bytes(const std::string& bytes) const {
    std::vector<std::string> arguments = {"send-keys", "-t", "0", "-H"};
    // The bytes go as hexadecimal arguments, so ESC [ A becomes 1b 5b 41. The unsigned type
    // matters: a negative char would be widened and not fit two digits.
    for (unsigned char byte : bytes) {
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02x", byte);
        arguments.emplace_back(hex);
    }
    run(arguments);
}

std::vector<std::string> TmuxPane::text(bool with_history) const {
    if (with_history) {
        // "-S -" starts the capture at the oldest line of the history instead of the top of the
        // visible screen.
        return split_lines(run({"capture-pane", "-p", "-S", "-", "-t", "0"}));
    }
    return split_lines(run({"capture-pane", "-p", "-t", "0"}));
}

PaneRows TmuxPane::cells() const {
    PaneRows rows;
    // Declared outside the loop because a line may rely on colours set in an earlier one.
    std::uint32_t fg = PaneCell::kDefault;
    std::uint32_t bg = PaneCell::kDefault;
    // -N: spaces at the end of a line are kept (a cell of the picture may be one).
    for (const std::string& line :
         split_lines(run({"capture-pane", "-p", "-e", "-N", "-t", "0"}))) {
        rows.push_back(parse_line(line, fg, bg));
    }
    return rows;
}

std::string TmuxPane::format(const std::string& name) const {
    std::string value = run({"display-message", "-p", "-t", "0", "#{" + name + "}"});
    while (!value.empty() && (value.back() == '\n' || value.back() == '\r')) {
        value.pop_back();
    }
    return value;
}

void TmuxPane::resize(int columns, int rows) const {
    run({"resize-window", "-t", "0", "-x", std::to_string(columns), "-y", std::to_string(rows)});
}

void TmuxPane::kill_pane() const {
    run({"kill-pane", "-t", "0"});
}

// The first child the kernel lists for the shell, or 0 when it has none.
int TmuxPane::child_pid() const {
    const std::string path =
        "/proc/" + std::to_string(shell_pid_) + "/task/" + std::to_string(shell_pid_) + "/children";
    std::ifstream children(path);
    int pid = 0;
    children >> pid;
    return pid;
}

namespace {
std::vector<int> children_of(int pid) {
    std::ifstream list("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) +
                       "/children");
    std::vector<int> children;
    int child = 0;
    while (list >> child) {
        children.push_back(child);
    }
    return children;
}
} // namespace

// Walks the process tree below the shell, using `waiting` as a stack, and returns 0 when nothing
// matches. The name must equal the first command-line argument exactly, path included; /proc
// separates the arguments with null bytes.
int TmuxPane::descendant_running(const std::string& program) const {
    std::vector<int> waiting = children_of(shell_pid_);
    while (!waiting.empty()) {
        const int pid = waiting.back();
        waiting.pop_back();
        std::ifstream cmdline("/proc/" + std::to_string(pid) + "/cmdline");
        std::string first;
        std::getline(cmdline, first, '\0');
        if (first == program) {
            return pid;
        }
        const std::vector<int> below = children_of(pid);
        waiting.insert(waiting.end(), below.begin(), below.end());
    }
    return 0;
}

// A process that has ended but not been reaped (its parent gone too) counts as gone.
bool process_exists(int pid) {
    // Covers the 0 that the pid lookups return when they find nothing.
    if (pid <= 0) {
        return false;
    }
    const char state = process_state(pid);
    return state != '?' && state != 'Z';
}

} // namespace ca32k::testing
