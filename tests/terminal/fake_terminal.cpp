/*
 * Runs a program on a pseudo-terminal and plays the terminal's part from a thread of its own. The
 * constructor opens both ends, starts the thread that reads the program's output, and only then
 * the program, so nothing it writes goes undrained. That thread stores the output, looks for known
 * queries and writes their replies to the master when due. The test's thread types through the
 * same master and reads the stored output and the count of pending replies under `mutex_`. The
 * destructor goes in reverse: program, thread, descriptors.
 */
#include "fake_terminal.h"

#include "support/pseudo_terminal.h"
#include "support/wait_until.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <deque>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <sys/ioctl.h>
#include <unistd.h>

namespace ca32k::testing {

namespace {

using Clock = std::chrono::steady_clock;

// Past this size the output is cut to its last half, so 16 MiB and one byte become 8 MiB; cutting
// to the limit itself would move the whole string on almost every later read.
constexpr std::size_t kKeptOutput = 16u << 20;
constexpr std::size_t kFirstOutput = 1u << 20;

// The master is non-blocking, so a full input queue gives EAGAIN: wait up to 100 ms for room and
// try again, as often as it takes. Other errors drop the rest silently.
void write_all(int fd, const char* bytes, std::size_t size) {
    while (size > 0) {
        const ssize_t n = write(fd, bytes, size);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && errno == EAGAIN) {
            pollfd room{fd, POLLOUT, 0};
            poll(&room, 1, 100);
            continue;
        }
        if (n <= 0) {
            return;
        }
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
}

// A reply on its way: the rest of its bytes, and when the next goes.
struct Sending {
    std::string bytes;
    std::size_t sent = 0;
    // Only the front reply's time is looked at; for those behind it this is the earliest start.
    Clock::time_point next;
    std::chrono::milliseconds gap{0};
};

} // namespace

// One cleared flag is enough for false, as when a program leaves ECHO off.
bool cooked(const termios& modes) {
    return (modes.c_lflag & ECHO) != 0 && (modes.c_lflag & ICANON) != 0 &&
           (modes.c_lflag & ISIG) != 0 && (modes.c_lflag & IEXTEN) != 0 &&
           (modes.c_iflag & ICRNL) != 0 && (modes.c_iflag & IXON) != 0 &&
           (modes.c_oflag & OPOST) != 0;
}

FakeTerminal::FakeTerminal(ChildOptions options, std::vector<TerminalAnswer> answers,
                           FakeTerminalSize size)
    : answers_(std::move(answers)), asked_(answers_.size(), false) {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) {
        throw std::runtime_error("no pseudo-terminal");
    }
    // Held open for the object's whole life: the master sees no hangup when the program exits, and
    // the modes and unread input can still be looked at.
    device_ = open(ptsname(master_), O_RDWR | O_NOCTTY | O_CLOEXEC);
    winsize window{size.rows, size.columns, size.pixels_wide, size.pixels_high};
    if (device_ < 0 || ioctl(master_, TIOCSWINSZ, &window) != 0 ||
        pipe2(stop_pipe_, O_CLOEXEC) != 0) {
        throw std::runtime_error("cannot set up the pseudo-terminal");
    }
    server_ = std::thread(&FakeTerminal::serve, this);
    options.terminal = device_;
    program_ = std::make_unique<ChildProcess>(options);
}

FakeTerminal::~FakeTerminal() {
    // The thread must be joined before the descriptors close, or it would poll closed or reused
    // ones.
    program_->kill_and_reap();
    const char stop = 's';
    write_all(stop_pipe_[1], &stop, 1);
    server_.join();
    for (const int fd : {master_, device_, stop_pipe_[0], stop_pipe_[1]}) {
        close(fd);
    }
}

void FakeTerminal::type(const std::string& bytes) {
    write_all(master_, bytes.data(), bytes.size());
}

void FakeTerminal::take_output(const char* bytes, std::size_t size) {
    std::lock_guard<std::mutex> lock(mutex_);
    output_.append(bytes, size);
    if (first_output_.size() < kFirstOutput) {
        first_output_.append(bytes, std::min(size, kFirstOutput - first_output_.size()));
    }
    if (output_.size() > kKeptOutput) {
        output_.erase(0, output_.size() - kKeptOutput / 2);
    }
    recent_.append(bytes, size);
}

// Reads everything the program writes, and answers the queries in it.
void FakeTerminal::serve() {
    std::deque<Sending> replies;
    std::size_t longest_query = 0;
    for (const TerminalAnswer& answer : answers_) {
        longest_query = std::max(longest_query, answer.query.size());
    }
    for (;;) {
        int timeout = -1;
        if (!replies.empty()) {
            // Rounded up, so that 0.4 ms left waits 1 ms instead of spinning on a zero timeout. An
            // overdue reply gives 0, as a negative timeout would wait for ever.
            const auto left =
                std::chrono::ceil<std::chrono::milliseconds>(replies.front().next - Clock::now());
            timeout = static_cast<int>(std::max<long long>(0, left.count()));
        }
        pollfd watched[2] = {{master_, POLLIN, 0}, {stop_pipe_[0], POLLIN, 0}};
        poll(watched, 2, timeout);
        if ((watched[1].revents & POLLIN) != 0) {
            return;
        }
        if ((watched[0].revents & POLLIN) != 0) {
            char bytes[65536];
            const ssize_t n = read(master_, bytes, sizeof bytes);
            if (n > 0) {
                take_output(bytes, static_cast<std::size_t>(n));
                // Taken only after `take_output` has released it, since the mutex is not
                // recursive.
                std::lock_guard<std::mutex> lock(mutex_);
                for (std::size_t i = 0; i < answers_.size(); ++i) {
                    if (!asked_[i] && recent_.find(answers_[i].query) != std::string::npos) {
                        asked_[i] = true;
                        ++replies_on_their_way_;
                        replies.push_back({answers_[i].reply, 0, Clock::now() + answers_[i].delay,
                                           answers_[i].byte_gap});
                    }
                }
                // Enough is kept to find a query split between two reads, such as ESC [ and then
                // c. A query still whole in the tail is not answered twice, thanks to `asked_`.
                if (recent_.size() > longest_query) {
                    recent_.erase(0, recent_.size() - longest_query);
                }
            }
        }
        while (!replies.empty() && Clock::now() >= replies.front().next) {
            Sending& reply = replies.front();
            const bool bytewise = reply.gap.count() > 0;
            const std::size_t count = bytewise ? 1 : reply.bytes.size() - reply.sent;
            write_all(master_, reply.bytes.data() + reply.sent, count);
            reply.sent += count;
            reply.next = Clock::now() + reply.gap;
            if (reply.sent == reply.bytes.size()) {
                // Copied before the pop destroys `reply`. Three bytes with a 10 ms gap go at 0, 10
                // and 20 ms, and the next reply starts at 30 ms or later.
                const Clock::time_point done = reply.next;
                replies.pop_front();
                const std::lock_guard<std::mutex> lock(mutex_);
                --replies_on_their_way_;
                if (!replies.empty()) {
                    replies.front().next = std::max(replies.front().next, done);
                }
            }
        }
    }
}

std::string FakeTerminal::output() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return output_;
}

std::string FakeTerminal::first_output() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return first_output_;
}

bool FakeTerminal::wait_for_output(const std::string& text, const std::string& after,
                                   std::chrono::milliseconds limit) const {
    return wait_until(
        [&] {
            // The search for `text` begins where `after` begins, not past its end, so the two may
            // overlap and equal strings match at once.
            const std::string all = output();
            const std::size_t from = all.find(after);
            return from != std::string::npos && all.find(text, from) != std::string::npos;
        },
        limit);
}

termios FakeTerminal::modes() const {
    // Zeroed, so if the call fails `cooked` says false.
    termios modes{};
    tcgetattr(device_, &modes);
    return modes;
}

// A mark typed after the answers: once it can be read, so can everything before it.
std::string FakeTerminal::unread_input() {
    // The mark must come after the last reply, which the other thread writes; the lock is held
    // only for each check, so that thread can count down.
    wait_until([&] {
        const std::lock_guard<std::mutex> lock(mutex_);
        return replies_on_their_way_ == 0;
    });
    // Qualified because the member of the same name hides the free function.
    return ca32k::testing::unread_input(device_, [&](const std::string& bytes) { type(bytes); });
}

} // namespace ca32k::testing
