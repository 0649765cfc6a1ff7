// A tmux pane on a private server, for running the real program in a real terminal: keys in,
// the screen out (with colours), bounded waits on what it shows.
#pragma once

#include "support/wait_until.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ca32k::testing {

// One character cell of a captured pane: its text and colours (0xRRGGBB, or kDefault).
struct PaneCell {
    static constexpr std::uint32_t kDefault = 0xFFFFFFFF;
    std::string text;
    std::uint32_t fg = kDefault;
    std::uint32_t bg = kDefault;
    bool operator==(const PaneCell&) const = default;
};
using PaneRows = std::vector<std::vector<PaneCell>>;

class TmuxPane {
  public:
    // Starts a server of its own and a pane of that size running `command` through sh.
    TmuxPane(int columns, int rows, const std::string& command);
    ~TmuxPane();
    TmuxPane(const TmuxPane&) = delete;
    TmuxPane& operator=(const TmuxPane&) = delete;

    // tmux with these arguments (each quoted for the shell); its standard output.
    std::string run(const std::vector<std::string>& arguments) const;

    void send_keys(const std::vector<std::string>& keys) const;
    void send_bytes(const std::string& bytes) const; // as the terminal's input, byte for byte
    // The visible lines, plain; with the history above them too when asked.
    std::vector<std::string> text(bool with_history = false) const;
    PaneRows cells() const;                            // the visible lines with colours
    std::string format(const std::string& name) const; // e.g. alternate_on
    void resize(int columns, int rows) const;
    void kill_pane() const;

    // The process the pane's shell is running now (its first child), 0 if none.
    int child_pid() const;
    int shell_pid() const { return shell_pid_; }
    // A process below the pane's shell whose first argument is `program`, 0 if none.
    int descendant_running(const std::string& program) const;

    const std::string& directory() const { return directory_; }

  private:
    std::string directory_;
    std::string socket_;
    int shell_pid_ = 0;
};

bool process_exists(int pid);

std::string shell_quote(const std::string& text);

std::vector<std::string> split_lines(const std::string& text);

} // namespace ca32k::testing
