// Programs that the tests run as child processes: started in the background, with their output
// going to files, signalled and waited for with a time limit, and killed if the test ends first
// (ChildProcess); or run to their end with their output collected (run_process).
#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace ca32k::testing {

struct ChildOptions {
    std::vector<std::string> command;           // the program (looked up in PATH) and arguments
    std::map<std::string, std::string> set_env; // added to this process's environment
    std::vector<std::string> unset_env;         // removed from it
    std::string directory;                      // to run in; empty: the current one
    std::optional<std::string> input; // standard input, through a pipe; nullopt: /dev/null
    std::string output_path;          // standard output; empty: /dev/null
    std::string error_path;           // standard error; empty: where standard output goes
    int pass_fd = -1;                 // handed to the child as file descriptor 3
    // A pseudo-terminal's device side: the child's controlling terminal, in a session of its
    // own, and its standard streams (input, output and error then ignore the options above).
    int terminal = -1;
    std::vector<int> closed_streams; // of 0, 1 and 2: left closed, as the shell's <&- >&- 2>&-
};

struct ProcessResult {
    int exit_code = -1; // the exit status, or -1 when it ended by a signal or timed out
    int signal = 0;     // the signal that ended it
    bool timed_out = false;
    std::string out;
    std::string err;
};

// Runs the program to its end, its standard output and error collected through pipes (the
// options' output and error paths are not used). A child that outlives the time limit is
// killed and reported as timed out.
ProcessResult run_process(const ChildOptions& options,
                          std::chrono::milliseconds limit = std::chrono::seconds(30));

class ChildProcess {
  public:
    explicit ChildProcess(const ChildOptions& options);
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess(); // kills and reaps a child still running

    pid_t pid() const { return pid_; }
    bool started() const { return pid_ > 0; }

    // The exit code once the child has ended (-1 when a signal ended it); nullopt while it is
    // still running after the time limit.
    std::optional<int> wait_for_exit(std::chrono::milliseconds limit);
    int end_signal() const { return end_signal_; } // the signal that ended it, else 0
    bool running();
    void send_signal(int signal);
    void kill_and_reap(); // nothing happens when it has ended

  private:
    friend ProcessResult run_process(const ChildOptions& options, std::chrono::milliseconds limit);
    ChildProcess(const ChildOptions& options, bool collect_output);
    void reap(); // waits for the end, however long it takes

    pid_t pid_ = -1;
    std::optional<int> exit_code_;
    int end_signal_ = 0;
    int output_pipe_ = -1; // standard output and error when they are collected
    int error_pipe_ = -1;
};

} // namespace ca32k::testing
