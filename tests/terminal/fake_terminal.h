// A terminal of the test's own on a pseudo-terminal: the program runs with it as its controlling
// terminal and standard streams (less those left closed); the terminal answers the program's
// queries as told, with the timing told (late, or a byte at a time), and the test types keys,
// reads what the program wrote and looks at the terminal's modes and unread input afterwards.
#pragma once

#include "support/child_process.h"

#include <chrono>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <termios.h>
#include <thread>
#include <vector>

namespace ca32k::testing {

// Sent once `query` is first seen in the program's output: `reply`, `delay` after the query,
// and with `byte_gap` a byte at a time that far apart. Replies go out one after another, in
// the order their queries came.
struct TerminalAnswer {
    std::string query;
    std::string reply;
    std::chrono::milliseconds delay{0};
    std::chrono::milliseconds byte_gap{0};
};

struct FakeTerminalSize {
    unsigned short columns = 80;
    unsigned short rows = 24;
    unsigned short pixels_wide = 0; // the kernel's window size in pixels; 0: not told
    unsigned short pixels_high = 0;
};

// The device-attributes query the program sends as its picture starts, and a VT220's answer.
inline const std::string kAttributesQuery = "\x1b[c";
inline const std::string kAttributes = "\x1b[?62;22c";

class FakeTerminal {
  public:
    // Starts `options.command` on the terminal (its `terminal` is set here).
    FakeTerminal(ChildOptions options, std::vector<TerminalAnswer> answers,
                 FakeTerminalSize size = {});
    ~FakeTerminal();
    FakeTerminal(const FakeTerminal&) = delete;
    FakeTerminal& operator=(const FakeTerminal&) = delete;

    void type(const std::string& bytes); // as the terminal's input

    // What the program wrote. A long run keeps only about its last 16 MiB, and the first
    // megabyte.
    std::string output() const;
    std::string first_output() const;
    bool shows(const std::string& text) const { return output().find(text) != std::string::npos; }
    // Waits (bounded) until the output holds `text` after the first `after` in it (from the
    // start with an empty `after`).
    bool wait_for_output(const std::string& text, const std::string& after = "",
                         std::chrono::milliseconds limit = std::chrono::seconds(15)) const;

    ChildProcess& program() { return *program_; }

    // The terminal's modes as the program left them.
    termios modes() const;
    // The input no one has read, once every answer the program asked for has gone out: what a
    // shell started next would read first.
    std::string unread_input();

  private:
    void serve();
    void take_output(const char* bytes, std::size_t size);

    int master_ = -1;
    int device_ = -1; // the terminal's side the program has; kept open by the test too
    std::unique_ptr<ChildProcess> program_;
    std::vector<TerminalAnswer> answers_;
    std::thread server_;
    int stop_pipe_[2] = {-1, -1};

    mutable std::mutex mutex_;
    std::string output_;
    std::string first_output_;
    std::string recent_; // the end of what was searched for queries, for queries cut across reads
    std::vector<bool> asked_;
    int replies_on_their_way_ = 0;
};

// The modes a terminal has for a shell's command: echo and line editing, signal keys, the
// usual input and output translation.
bool cooked(const termios& modes);

} // namespace ca32k::testing
