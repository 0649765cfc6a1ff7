/*
 * Forks a program with its own arguments and environment, then follows it through one pid and one
 * cached exit code. wait_for_exit reaps a finished child and stores its code; running, send_signal
 * and the destructor go by that stored code, so a pid already collected there is not signalled
 * again.
 */
#include "child_process.h"

#include "support/child_environment.h"

#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace ca32k::testing {

namespace {

// The result points into the strings of texts, so texts must outlive it unchanged; the null entry
// ends the list for exec.
std::vector<char*> pointers(std::vector<std::string>& texts) {
    std::vector<char*> result;
    for (std::string& text : texts) {
        result.push_back(text.data());
    }
    result.push_back(nullptr);
    return result;
}

} // namespace

ChildProcess::ChildProcess(const ChildOptions& options) {
    std::vector<std::string> arguments = options.command;
    std::vector<std::string> environment = child_environment(options.set_env, options.unset_env);
    std::vector<char*> argv = pointers(arguments);
    std::vector<char*> envp = pointers(environment);
    const std::string output = options.output_path.empty() ? "/dev/null" : options.output_path;

    pid_ = fork();
    if (pid_ == 0) {
        const int in = open("/dev/null", O_RDONLY);
        const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // 126 marks a setup step that failed, 127 below a program that could not be started.
        if (in < 0 || out < 0 || dup2(in, STDIN_FILENO) < 0 || dup2(out, STDOUT_FILENO) < 0 ||
            dup2(out, STDERR_FILENO) < 0) {
            _exit(126);
        }
        if (options.pass_fd >= 0 && dup2(options.pass_fd, 3) < 0) {
            _exit(126);
        }
        prctl(PR_SET_PDEATHSIG, SIGKILL); // nothing outlives a test that is killed
        // Changing directory after the open keeps a relative output_path relative to the parent's
        // directory.
        if (!options.directory.empty() && chdir(options.directory.c_str()) != 0) {
            _exit(126);
        }
        // The search uses this process's own PATH, not one given in set_env.
        execvpe(argv[0], argv.data(), envp.data());
        _exit(127);
    }
}

ChildProcess::~ChildProcess() {
    if (pid_ > 0 && !exit_code_) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

std::optional<int> ChildProcess::wait_for_exit(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!exit_code_ && pid_ > 0) {
        int status = 0;
        // Polling before the deadline check lets a limit of 0, as running passes, still collect a
        // child that has ended.
        const pid_t done = waitpid(pid_, &status, WNOHANG);
        if (done == pid_) {
            exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            break;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return exit_code_;
}

bool ChildProcess::running() {
    return pid_ > 0 && !wait_for_exit(std::chrono::milliseconds(0));
}

void ChildProcess::send_signal(int signal) {
    if (running()) {
        kill(pid_, signal);
    }
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace ca32k::testing
