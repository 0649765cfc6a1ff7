/*
 * Runs one program from start to end in a single call: three pipes are made, the child is forked
 * onto them, the input is written in full, and then both outputs are drained under a deadline. The
 * deadline is set after the input has been written. The child is reaped last, on every path out of
 * the loop, and its wait status fills the result.
 */
#include "support/process_runner.h"

#include "support/child_environment.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace ca32k::testing {

namespace {} // namespace

ProcessResult run_process(const std::string& program, const ProcessOptions& options) {
    int in_pipe[2];
    int out_pipe[2];
    int err_pipe[2];
    if (pipe(in_pipe) != 0 || pipe(out_pipe) != 0 || pipe(err_pipe) != 0) {
        std::abort();
    }
    // The program is also argument 0. Both pointer arrays lead into their string vectors, which
    // must not change from here until the exec.
    std::vector<std::string> argument_texts{program};
    argument_texts.insert(argument_texts.end(), options.arguments.begin(), options.arguments.end());
    std::vector<char*> argv;
    for (std::string& text : argument_texts) {
        argv.push_back(text.data());
    }
    argv.push_back(nullptr);
    std::vector<std::string> env_texts = child_environment(options.set_env, options.unset_env);
    std::vector<char*> envp;
    for (std::string& text : env_texts) {
        envp.push_back(text.data());
    }
    envp.push_back(nullptr);

    const pid_t pid = fork();
    if (pid == 0) {
        if (options.input) {
            dup2(in_pipe[0], STDIN_FILENO);
        } else {
            const int null = open("/dev/null", O_RDONLY);
            dup2(null, STDIN_FILENO);
        }
        dup2(out_pipe[1], STDOUT_FILENO);
        dup2(err_pipe[1], STDERR_FILENO);
        // These pipes are not close-on-exec, so the originals are closed by hand once duplicated;
        // a child still holding in_pipe[1] would never see its input end.
        for (int fd :
             {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]}) {
            close(fd);
        }
        // The path is used as given, with no search through PATH; 127 reports that the exec
        // failed.
        execve(program.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    // The parent gives up the child's ends, since an open write end here would keep the outputs
    // from ever ending.
    close(in_pipe[0]);
    close(out_pipe[1]);
    close(err_pipe[1]);
    if (options.input) {
        const std::string& input = *options.input;
        std::size_t written = 0;
        while (written < input.size()) {
            const ssize_t n = write(in_pipe[1], input.data() + written, input.size() - written);
            if (n <= 0) {
                break; // the child stopped reading: what it did not take is left unread
            }
            written += static_cast<std::size_t>(n);
        }
    }
    close(in_pipe[1]);

    ProcessResult result;
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(options.time_limit_seconds);
    pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
    std::string* sinks[2] = {&result.out, &result.err};
    int open_pipes = 2;
    while (open_pipes > 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            result.timed_out = true;
            // Only kills; the waitpid below collects the child.
            kill(pid, SIGKILL);
            break;
        }
        if (poll(fds, 2, static_cast<int>(left.count())) < 0 && errno != EINTR) {
            break;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd >= 0 && (fds[i].revents & (POLLIN | POLLHUP)) != 0) {
                char buffer[4096];
                const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
                if (n > 0) {
                    sinks[i]->append(buffer, static_cast<std::size_t>(n));
                } else {
                    close(fds[i].fd);
                    // The -1 makes poll skip this entry and keeps the loop after this one from
                    // closing the descriptor twice.
                    fds[i].fd = -1;
                    --open_pipes;
                }
            }
        }
    }
    for (const pollfd& fd : fds) {
        if (fd.fd >= 0) {
            close(fd.fd);
        }
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A child that exits with 0 just before the timeout's kill still reports -1, because timed_out
    // rules its code out.
    if (WIFEXITED(status) && !result.timed_out) {
        result.exit_code = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result.signal = WTERMSIG(status);
    }
    return result;
}

} // namespace ca32k::testing
