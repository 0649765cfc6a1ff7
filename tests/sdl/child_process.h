// A program started in the background for an end-to-end test: its output goes to a file, it
// can be signalled and waited for with a time limit, and it is killed if the test ends first.
#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace ca32k::testing {

struct ChildOptions {
    std::vector<std::string> command; // the program (looked up in PATH) and its arguments
    std::map<std::string, std::string> set_env;
    std::vector<std::string> unset_env;
    std::string directory;   // to run in; empty: the current one
    std::string output_path; // standard output and error; empty: /dev/null
    int pass_fd = -1;        // handed to the child as file descriptor 3
};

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
    bool running();
    void send_signal(int signal);

  private:
    pid_t pid_ = -1;
    std::optional<int> exit_code_;
};

std::string read_file(const std::string& path);

} // namespace ca32k::testing
