// Runs a program as a child process with given arguments, environment and standard input, and
// collects its standard output, standard error and exit code. A child that outlives the time
// limit is killed and reported as timed out.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace ca32k::testing {

struct ProcessResult {
    int exit_code = -1; // the exit status, or -1 when it ended by a signal or timed out
    int signal = 0;     // the signal that ended it
    bool timed_out = false;
    std::string out;
    std::string err;
};

struct ProcessOptions {
    std::vector<std::string> arguments;         // after the program name
    std::optional<std::string> input;           // standard input; nullopt: /dev/null
    std::map<std::string, std::string> set_env; // added to the environment
    std::vector<std::string> unset_env;         // removed from it
    int time_limit_seconds = 30;
};

ProcessResult run_process(const std::string& program, const ProcessOptions& options);

} // namespace ca32k::testing
