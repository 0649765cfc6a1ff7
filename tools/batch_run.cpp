/*
 * Runs a batch as one event loop in a single thread. Each round passes on a stop, starts children
 * while a job is free, waits for their pipes, prints what is due and updates the progress bar. A
 * child's text gathers in its Child record from whichever pipe has news, and is printed only when
 * its turn in seed order comes. A child is reaped after its three pipes have ended, so its text is
 * complete by then. The first failure, a signal or an output error stops new starts, but the loop
 * goes on until the children already begun have ended and been printed.
 */
#include "tools/batch_run.h"

#include "platform/pc/program_name.h"
#include "tools/interrupt.h"
#include "tools/progress_bar.h"
#include "tools/seed_list.h"
#include "tools/standard_streams.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <spawn.h>
#include <string_view>
#include <sys/wait.h>
#include <unistd.h>

namespace ca32k {

namespace {

// The first descriptor after the three standard ones; start() puts the pipe there and
// child_arguments() names it to the child.
constexpr int kProgressDescriptor = 3;
// The longest wait of one round, after which run() looks again at the signal and output state even
// if no child has written.
constexpr int kPollMs = 100;
constexpr int kSignalExitBase = 128;
constexpr const char* kSelf = "/proc/self/exe";

struct Child {
    long seed = 0;
    pid_t pid = -1;
    int out = -1; // the read ends of its pipes, -1 once closed
    int err = -1;
    int progress = -1;
    std::string out_text; // what it wrote and is not printed yet
    std::string err_text;
    std::uint64_t done = 0;
    int exit_code = -1;
    bool reaped = false;

    // The test of `pid` also protects forward(): kill() with -1 would signal every process this
    // one may signal.
    bool running() const { return pid > 0 && !reaped; }
    bool pipes_open() const { return out >= 0 || err >= 0 || progress >= 0; }
};

// Setting the descriptor to -1 makes a second call do nothing, and keeps a number the system may
// have reused from being closed by mistake.
void close_fd(int& fd) {
    if (fd >= 0) {
        close(fd);
        fd = -1;
    }
}

void add(std::vector<std::string>& arguments, const char* option, const std::string& value) {
    arguments.emplace_back(option);
    arguments.push_back(value);
}

// Option and value go as one argument, so a path that begins with a dash cannot stand as an
// argument of its own. An empty pattern adds nothing.
void add_path(std::vector<std::string>& arguments, const char* option, const std::string& pattern,
              long seed) {
    if (!pattern.empty()) {
        arguments.push_back(std::string(option) + "=" + path_for_seed(pattern, seed));
    }
}

// Reads what is there; at the end of the pipe it closes `fd` (-1 then).
void drain(int& fd, std::string& into) {
    char buffer[65536];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n > 0) {
            into.append(buffer, static_cast<std::size_t>(n));
            continue;
        }
        // Nothing more for now, or a signal came: the pipe stays open and the next round reads on.
        // End of pipe and other errors fall through to the close. `fd` must be non-blocking, or
        // the loop would wait here for the child.
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            return;
        }
        close_fd(fd);
        return;
    }
}

class Batch {
  public:
    explicit Batch(const RenderOptions& options)
        : options_(options), jobs_(options.jobs > 0 ? options.jobs : available_cores()),
          progress_(options.generations * options.seeds.size(),
                    !options.quiet && progress_possible()) {
        // Sized once and never again: start() and note_failure() work out a child's index from its
        // address, and references to children are held across calls.
        children_.resize(options.seeds.size());
        for (std::size_t i = 0; i < children_.size(); ++i) {
            children_[i].seed = options.seeds[i];
        }
    }

    int run() {
        while (!all_done()) {
            if (interrupt_signal() != 0 && !forwarded_) {
                forward(interrupt_signal());
            }
            if (!output_error_.empty() && !forwarded_) {
                forward(SIGTERM); // nobody reads what the seeds still have to say (| head)
            }
            // may_start() is asked again after each start, so a child that cannot be started keeps
            // the next one from being tried.
            while (may_start() && running() < jobs_) {
                start(children_[next_to_start_++]);
            }
            wait_for_news();
            print_in_order();
            progress_.update(done());
        }
        progress_.finish();
        return exit_code();
    }

  private:
    bool may_start() const {
        return next_to_start_ < children_.size() && interrupt_signal() == 0 && failed_ < 0 &&
               output_error_.empty();
    }

    int running() const {
        return static_cast<int>(std::count_if(children_.begin(), children_.end(),
                                              [](const Child& c) { return c.running(); }));
    }

    // Waiting for the printing as well as for the children matters: a child can be reaped long
    // before its turn to print. With no seeds at all this holds at once.
    bool all_done() const {
        return !may_start() && next_to_print_ >= next_to_start_ && running() == 0;
    }

    // A reaped child counts in full whatever its exit code, and a running one at most its own
    // generations, so the sum cannot pass the total given to the progress bar.
    std::uint64_t done() const {
        std::uint64_t sum = 0;
        for (const Child& child : children_) {
            sum += child.reaped ? options_.generations : std::min(child.done, options_.generations);
        }
        return sum;
    }

    // `forwarded_` makes this happen once a batch, though run() sees the same signal or output
    // error in every later round.
    void forward(int signal_number) {
        forwarded_ = true;
        for (const Child& child : children_) {
            if (child.running()) {
                kill(child.pid, signal_number);
            }
        }
    }

    void start(Child& child) {
        const std::size_t index = static_cast<std::size_t>(&child - children_.data());
        std::vector<std::string> arguments = child_arguments(options_, child.seed, index == 0);
        // The program name must go in before the pointers are taken: `argv` points into these
        // strings, so `arguments` may not change from the loop below until the spawn.
        arguments.insert(arguments.begin(), "ca32k-render");
        std::vector<char*> argv;
        argv.reserve(arguments.size() + 1);
        for (std::string& argument : arguments) {
            argv.push_back(argument.data());
        }
        argv.push_back(nullptr);

        int out[2] = {-1, -1};
        int err[2] = {-1, -1};
        int progress[2] = {-1, -1};
        // Close-on-exec keeps these descriptors out of the other children. A sibling holding a
        // copy of a write end would delay the end of this child's pipe until it too exited. If one
        // call fails, the pairs not yet made are still -1 and close_fd passes over them.
        if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0 ||
            pipe2(progress, O_CLOEXEC) != 0) {
            fail_to_start(child, std::string("cannot make a pipe: ") + std::strerror(errno));
            for (int* ends : {out, err, progress}) {
                close_fd(ends[0]);
                close_fd(ends[1]);
            }
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
        posix_spawn_file_actions_adddup2(&actions, progress[1], kProgressDescriptor);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        // A child inherits the signal mask of its parent, and exec keeps it. The empty mask makes
        // sure that the signals passed on are not blocked there.
        sigset_t no_mask;
        sigemptyset(&no_mask);
        posix_spawnattr_setsigmask(&attributes, &no_mask);
        // A process group of its own: a Ctrl+C at the terminal reaches this program alone, which
        // passes it on once.
        posix_spawnattr_setpgroup(&attributes, 0);
        // The mask and the process group set above take effect only with these flags.
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);
        const int status =
            posix_spawn(&child.pid, kSelf, &actions, &attributes, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
        // The parent must give up its copies of the write ends, or read() would never report the
        // end of a pipe and the child would never be reaped.
        close_fd(out[1]);
        close_fd(err[1]);
        close_fd(progress[1]);
        if (status != 0) {
            // After a failed spawn the value of `pid` is not specified, so it is put back to -1
            // and running() stays false. posix_spawn returns its error instead of setting errno,
            // hence strerror(status) below.
            child.pid = -1;
            close_fd(out[0]);
            close_fd(err[0]);
            close_fd(progress[0]);
            fail_to_start(child,
                          std::string("cannot start ca32k-render: ") + std::strerror(status));
            return;
        }
        forward_last_signal_to(child.pid);
        child.out = out[0];
        child.err = err[0];
        child.progress = progress[0];
        for (const int fd : {child.out, child.err, child.progress}) {
            // Set here and not in pipe2, which would make both ends non-blocking: the child's own
            // writes should still wait when a pipe is full.
            fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
        }
    }

    // Makes the child look like one that ran, wrote a message and exited with 1, so that printing
    // and the exit code need no special case. The message begins with the program name because
    // print_lines takes that prefix off.
    void fail_to_start(Child& child, const std::string& error) {
        child.err_text = std::string(program_name()) + ": " + error + "\n";
        child.exit_code = 1;
        child.reaped = true;
        note_failure(child);
    }

    // The first failure noticed is kept, which need not be the one earliest in seed order. `child`
    // must be an element of children_, as the index comes from its address.
    void note_failure(const Child& child) {
        if (failed_ < 0 && child.exit_code != 0) {
            failed_ = static_cast<int>(&child - children_.data());
        }
    }

    void wait_for_news() {
        std::vector<pollfd> watched;
        for (const Child& child : children_) {
            for (const int fd : {child.out, child.err, child.progress}) {
                if (fd >= 0) {
                    watched.push_back({fd, POLLIN, 0});
                }
            }
        }
        // With nothing to watch and nothing running, as when the only child could not be started,
        // there is no wait and the loop goes straight on to print.
        if (!watched.empty()) {
            poll(watched.data(), watched.size(), kPollMs); // a signal ends it early
        } else if (running() > 0) {
            poll(nullptr, 0, kPollMs / 10);
        }
        // The results of poll are not looked at: the pipes are non-blocking, so reading one
        // without news costs a call and returns. Children whose turn to print has not come are
        // read too, or they would stall on a full pipe.
        for (Child& child : children_) {
            if (!child.running()) {
                continue;
            }
            if (child.out >= 0) {
                drain(child.out, child.out_text);
            }
            if (child.err >= 0) {
                drain(child.err, child.err_text);
            }
            if (child.progress >= 0) {
                std::string reports;
                drain(child.progress, reports);
                // Each report is a running count, so only the last whole one matters. With 20
                // bytes read and a count of 8, the copy starts at 20 - 8 - 4 = 8 and takes bytes 8
                // to 15; the 4 left over are ignored. memcpy is used because the text need not be
                // aligned for a std::uint64_t.
                if (reports.size() >= sizeof child.done) {
                    std::memcpy(&child.done,
                                reports.data() + reports.size() - sizeof child.done -
                                    reports.size() % sizeof child.done,
                                sizeof child.done);
                }
            }
            if (!child.pipes_open()) {
                reap(child);
            }
        }
    }

    // waitpid blocks here, so this is called only once all the pipes have ended, when the child is
    // normally exiting. A signal may interrupt the wait, which is then taken up again.
    void reap(Child& child) {
        int status = 0;
        while (waitpid(child.pid, &status, 0) < 0 && errno == EINTR) {
        }
        stop_forwarding_to(child.pid);
        child.reaped = true;
        // A child ended by SIGTERM, signal 15, gets 128 + 15 = 143, as a shell reports it.
        child.exit_code =
            WIFSIGNALED(status) ? kSignalExitBase + WTERMSIG(status) : WEXITSTATUS(status);
        note_failure(child);
    }

    // The lines of the first child not yet printed, as they come, and then of the next.
    void print_in_order() {
        while (next_to_print_ < next_to_start_) {
            Child& child = children_[next_to_print_];
            // A child that has ended will write no more, so its unfinished last message is let out
            // as well. The turn passes on only then; a running child keeps it even while it is
            // silent.
            print_lines(child, !child.running());
            if (child.running()) {
                return;
            }
            ++next_to_print_;
        }
    }

    // Prints whole lines and keeps the rest for a later call: from "a\nb\nc" the lines a and b go
    // out, `end` reaches 4 and "c" stays. With `all`, a last message without a newline is printed
    // too.
    void print_lines(Child& child, bool all) {
        const std::string seed = std::to_string(child.seed);
        if (child.out_text.find('\n') != std::string::npos) {
            progress_.hide(); // when standard output is the same terminal
        }
        std::size_t end = 0;
        for (std::size_t line_end; (line_end = child.out_text.find('\n', end)) != std::string::npos;
             end = line_end + 1) {
            // After the first output error the lines are still taken out of the text but no longer
            // printed, and run() then stops the children.
            if (output_error_.empty() &&
                !print_line("seed " + seed + " " + child.out_text.substr(end, line_end - end))) {
                output_error_ = standard_output_error();
            }
        }
        child.out_text.erase(0, end);
        if (child.err_text.empty()) {
            return;
        }
        progress_.hide();
        end = 0;
        for (std::size_t line_end; (line_end = child.err_text.find('\n', end)) != std::string::npos;
             end = line_end + 1) {
            // Points into err_text, so it must not be used after the erase below. It does not end
            // in a NUL, which is why it is printed with its length.
            std::string_view line(child.err_text.data() + end, line_end - end);
            const std::string own = std::string(program_name()) + ": "; // the seed's own lines
            // Without this the program name would stand twice: "ca32k-render: bad" from seed 5
            // becomes "ca32k-render: seed 5: bad".
            if (line.starts_with(own)) {
                line.remove_prefix(own.size());
            }
            std::fprintf(stderr, "%s: seed %s: %.*s\n", program_name(), seed.c_str(),
                         static_cast<int>(line.size()), line.data());
        }
        child.err_text.erase(0, end);
        if (all && !child.err_text.empty()) {
            std::fprintf(stderr, "%s: seed %s: %s\n", program_name(), seed.c_str(),
                         child.err_text.c_str());
            child.err_text.clear();
        }
    }

    // The order of the tests matters: a signal or a lost output makes children fail as well, and
    // the cause should be reported, not its consequence. An interrupt with signal 2 gives 130.
    int exit_code() const {
        if (const int signal_number = interrupt_signal(); signal_number != 0) {
            std::fprintf(stderr, "%s: stopped with %zu of %zu seeds begun\n", program_name(),
                         next_to_start_, children_.size());
            return kSignalExitBase + signal_number;
        }
        if (!output_error_.empty()) {
            std::fprintf(stderr, "%s: %s\n", program_name(), output_error_.c_str());
            return 1;
        }
        if (failed_ >= 0) {
            const Child& child = children_[static_cast<std::size_t>(failed_)];
            // Children are started in order, so next_to_start_ is also the number begun.
            const std::size_t not_run = children_.size() - next_to_start_;
            if (not_run > 0) {
                std::fprintf(stderr, "%s: seed %ld failed; %zu seeds were not begun\n",
                             program_name(), child.seed, not_run);
            }
            return child.exit_code;
        }
        return 0;
    }

    // A reference, so the options must outlive the batch; run_batch keeps to this by finishing the
    // run before it returns.
    const RenderOptions& options_;
    int jobs_;
    ProgressBar progress_;
    std::vector<Child> children_;
    std::size_t next_to_start_ = 0;
    std::size_t next_to_print_ = 0;
    int failed_ = -1; // the first child that failed
    bool forwarded_ = false;
    std::string output_error_;
};

} // namespace

std::vector<std::string> child_arguments(const RenderOptions& options, long seed, bool talkative) {
    std::vector<std::string> arguments;
    add(arguments, "--seed", std::to_string(seed));
    add(arguments, "--mode", std::to_string(options.mode));
    add(arguments, "--window", options.window);
    if (options.grey) {
        arguments.emplace_back("--gray");
    }
    add(arguments, "--generations", std::to_string(options.generations));
    if (!options.keys.empty()) {
        arguments.push_back("--keys=" + options.keys);
    }
    add_path(arguments, "--raw", options.raw_path, seed);
    add_path(arguments, "--png", options.png_path, seed);
    if (options.checksum) {
        arguments.emplace_back("--checksum");
    }
    add_path(arguments, "--video", options.video_path, seed);
    // Passed on only when given, so that the child settles an option left out by itself, as in a
    // run of one seed.
    if (options.fps_given) {
        add(arguments, "--fps", std::to_string(options.fps));
    }
    if (options.every_given) {
        add(arguments, "--every", std::to_string(options.every));
    }
    if (options.scale_given) {
        add(arguments, "--scale", std::to_string(options.scale));
    }
    if (options.lossless) {
        arguments.emplace_back("--lossless");
    }
    if (options.quality_given) {
        add(arguments, "--quality", options.quality);
    }
    if (options.crop) {
        arguments.emplace_back("--crop");
    }
    add_path(arguments, "--frames", options.frames_dir, seed);
    if (options.force) {
        arguments.emplace_back("--force");
    }
    if (options.bench) {
        arguments.emplace_back("--bench");
    }
    if (!talkative || options.quiet) {
        arguments.emplace_back("--quiet");
    }
    add(arguments, "--progress-fd", std::to_string(kProgressDescriptor));
    return arguments;
}

// The affinity mask comes first because it respects a process confined to some of the cores. The
// call can fail where the machine has more cores than cpu_set_t holds; then the number of cores
// online serves, or 1 if that is unknown too. Both results are capped at kMostForwarded.
int available_cores() {
    cpu_set_t cores;
    CPU_ZERO(&cores);
    if (sched_getaffinity(0, sizeof cores, &cores) == 0 && CPU_COUNT(&cores) > 0) {
        return std::min(CPU_COUNT(&cores), kMostForwarded);
    }
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? static_cast<int>(std::min<long>(online, kMostForwarded)) : 1;
}

int run_batch(const RenderOptions& options) {
    Batch batch(options);
    return batch.run();
}

} // namespace ca32k
