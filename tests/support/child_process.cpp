/*
 * Starts a program with fork and execvpe and follows it to its end, in the background or with its
 * output gathered through pipes. Arguments and environment are built before the fork; the child
 * branch rewires its descriptors, then execs or leaves with 126 or 127. The child's end is
 * recorded once, in exit_code_, by a polling wait or a blocking one. Once that is filled the pid
 * has been reaped and may belong to another process, so signalling and waiting check it first.
 */
#include "support/child_process.h"

#include "support/wait_until.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace ca32k::testing {

namespace {

// "NAME=value" texts, ready for execve: this process's environment, less some variables, plus
// others.
std::vector<std::string> child_environment(const std::map<std::string, std::string>& set_env,
                                           const std::vector<std::string>& unset_env) {
    std::map<std::string, std::string> variables;
    // Each entry splits at its first '=', so "A=b=c" gives the name A and the value "b=c"; an
    // entry without '=' is dropped.
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        const std::size_t equals = text.find('=');
        if (equals != std::string::npos) {
            variables[text.substr(0, equals)] = text.substr(equals + 1);
        }
    }
    // Removal comes before setting, so a name in both lists ends up set.
    for (const std::string& name : unset_env) {
        variables.erase(name);
    }
    for (const auto& [name, value] : set_env) {
        variables[name] = value;
    }
    std::vector<std::string> result;
    for (const auto& [name, value] : variables) {
        result.push_back(name + "=" + value);
    }
    return result;
}

// The pointers aim into `texts`, which must outlive the result and stay unchanged. The closing
// null is how exec finds the end of argv and envp.
std::vector<char*> pointers(std::vector<std::string>& texts) {
    std::vector<char*> result;
    for (std::string& text : texts) {
        result.push_back(text.data());
    }
    result.push_back(nullptr);
    return result;
}

struct Pipe {
    int read_end = -1;
    int write_end = -1;
};

Pipe make_pipe() {
    int ends[2];
    // Close-on-exec keeps these ends out of the new program, while the copies dup2 makes on the
    // standard streams stay open. Otherwise the child would hold a write end of its own input pipe
    // and never read end of file.
    if (pipe2(ends, O_CLOEXEC) != 0) {
        std::abort();
    }
    return {ends[0], ends[1]};
}

void close_fd(int& fd) {
    if (fd >= 0) {
        close(fd);
        fd = -1;
    }
}

int open_output(const std::string& path) {
    return open(path.empty() ? "/dev/null" : path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC,
                0644);
}

} // namespace

ChildProcess::ChildProcess(const ChildOptions& options) : ChildProcess(options, false) {}

ChildProcess::ChildProcess(const ChildOptions& options, bool collect_output) {
    std::vector<std::string> arguments = options.command;
    std::vector<std::string> environment = child_environment(options.set_env, options.unset_env);
    std::vector<char*> argv = pointers(arguments);
    std::vector<char*> envp = pointers(environment);
    Pipe input;
    Pipe output;
    Pipe error;
    if (options.input) {
        input = make_pipe();
    }
    if (collect_output) {
        output = make_pipe();
        error = make_pipe();
    }

    // A failed fork leaves pid_ at -1, for which started() is false and waiting, signalling and
    // reaping do nothing.
    pid_ = fork();
    if (pid_ == 0) {
        if (options.terminal >= 0) {
            if (setsid() < 0 || ioctl(options.terminal, TIOCSCTTY, 0) != 0) {
                _exit(126);
            }
            for (const int stream : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
                if (dup2(options.terminal, stream) < 0) {
                    _exit(126);
                }
            }
        } else {
            const int in = options.input ? input.read_end : open("/dev/null", O_RDONLY | O_CLOEXEC);
            const int out = collect_output ? output.write_end : open_output(options.output_path);
            // Reusing `out` makes both streams share one file offset, so their texts follow one
            // another instead of overwriting.
            const int err = collect_output               ? error.write_end
                            : options.error_path.empty() ? out
                                                         : open_output(options.error_path);
            if (in < 0 || out < 0 || err < 0 || dup2(in, STDIN_FILENO) < 0 ||
                dup2(out, STDOUT_FILENO) < 0 || dup2(err, STDERR_FILENO) < 0) {
                _exit(126);
            }
        }
        // Comes after the redirection, which would otherwise open these streams again.
        for (const int stream : options.closed_streams) {
            close(stream);
        }
        if (options.pass_fd >= 0 && dup2(options.pass_fd, 3) < 0) {
            _exit(126);
        }
        prctl(PR_SET_PDEATHSIG, SIGKILL); // nothing outlives a test that is killed
        if (!options.directory.empty() && chdir(options.directory.c_str()) != 0) {
            _exit(126);
        }
        // The search uses this process's PATH, not the one in envp. Returning at all means
        // failure, and _exit leaves without running the parent's exit handlers or flushing its
        // copied stdio buffers.
        execvpe(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    // While this process held a write end, reading the output would never reach its end.
    close_fd(input.read_end);
    close_fd(output.write_end);
    close_fd(error.write_end);
    output_pipe_ = output.read_end;
    error_pipe_ = error.read_end;
    if (options.input) {
        const std::string& text = *options.input;
        std::size_t written = 0;
        while (written < text.size()) {
            const ssize_t n = write(input.write_end, text.data() + written, text.size() - written);
            if (n <= 0) {
                break; // the child stopped reading: what it did not take is left unread
            }
            written += static_cast<std::size_t>(n);
        }
        close_fd(input.write_end);
    }
}

ChildProcess::~ChildProcess() {
    kill_and_reap();
    close_fd(output_pipe_);
    close_fd(error_pipe_);
}

namespace {

// The exit code and the signal of a child's wait status.
void record_status(int status, std::optional<int>& exit_code, int& end_signal) {
    // Exit status 3 gives 3 and 0; death by SIGKILL gives -1 and 9.
    exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    end_signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

} // namespace

std::optional<int> ChildProcess::wait_for_exit(std::chrono::milliseconds limit) {
    if (pid_ > 0 && !exit_code_) {
        wait_until(
            [&] {
                int status = 0;
                // WNOHANG returns 0 while the child runs, which lets wait_until try again until
                // the limit.
                if (waitpid(pid_, &status, WNOHANG) != pid_) {
                    return false;
                }
                record_status(status, exit_code_, end_signal_);
                return true;
            },
            limit);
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

void ChildProcess::kill_and_reap() {
    if (pid_ > 0 && !exit_code_) {
        kill(pid_, SIGKILL);
        reap();
    }
}

void ChildProcess::reap() {
    if (pid_ > 0 && !exit_code_) {
        int status = 0;
        waitpid(pid_, &status, 0);
        record_status(status, exit_code_, end_signal_);
    }
}

ProcessResult run_process(const ChildOptions& options, std::chrono::milliseconds limit) {
    ChildProcess child(options, true);
    ProcessResult result;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // Both pipes are watched together: reading one to its end first could leave the child blocked
    // on the other once that is full.
    pollfd fds[2] = {{child.output_pipe_, POLLIN, 0}, {child.error_pipe_, POLLIN, 0}};
    std::string* sinks[2] = {&result.out, &result.err};
    int open_pipes = 2;
    while (open_pipes > 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            result.timed_out = true;
            break;
        }
        if (poll(fds, 2, static_cast<int>(left.count())) < 0 && errno != EINTR) {
            break;
        }
        for (int i = 0; i < 2; ++i) {
            // When the last writer closes, POLLHUP may come without POLLIN; the read then returns
            // 0.
            if (fds[i].fd >= 0 && (fds[i].revents & (POLLIN | POLLHUP)) != 0) {
                char buffer[4096];
                const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
                if (n > 0) {
                    sinks[i]->append(buffer, static_cast<std::size_t>(n));
                } else {
                    // poll skips negative descriptors. The pipe itself stays open until the
                    // ChildProcess destructor.
                    fds[i].fd = -1;
                    --open_pipes;
                }
            }
        }
    }
    if (result.timed_out) {
        child.kill_and_reap();
    } else {
        child.reap(); // its output has ended: so has it, or it soon will
        result.exit_code = child.exit_code_.value_or(-1);
    }
    // After a timeout this is normally SIGKILL's number, while exit_code keeps its initial -1.
    result.signal = child.end_signal_;
    return result;
}

} // namespace ca32k::testing
