// ca32k-render --view --checksum in the terminal holds the checksum lines while the picture is
// up and writes them out when the terminal is back to text. A terminal that stops reading (a
// pseudo-terminal nobody reads here) held Ctrl+C and SIGTERM off for as long as it did not read,
// a second signal too: the copy is now bounded, and a second signal ends the render at once.
#include "render_support.h"
#include "support/process_status.h"
#include "support/pseudo_terminal.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

using namespace ca32k::testing;

// A terminal of 80x24 cells on a pseudo-terminal.
struct Terminal : PseudoTerminal {
    Terminal() : PseudoTerminal(O_NONBLOCK) {
        const winsize size{24, 80, 0, 0};
        ioctl(slave, TIOCSWINSZ, &size);
    }

    // Reads what the program has written so far, answering the device-attributes query.
    void read_some() {
        char bytes[65536];
        for (ssize_t n; (n = read(master, bytes, sizeof bytes)) > 0;) {
            const std::string got(bytes, static_cast<std::size_t>(n));
            seen += got.size();
            if (got.find("\x1b[c") != std::string::npos) {
                [[maybe_unused]] const ssize_t answered = write(master, "\x1b[?62c", 6);
            }
        }
    }

    // The program's side has no room left: its writes wait.
    bool full() const {
        pollfd room{slave, POLLOUT, 0};
        return poll(&room, 1, 0) == 0;
    }

    std::size_t seen = 0;
};

// The signal is blocked on the program's main thread: its handler is running there.
bool handling(pid_t pid, int signal_number) {
    return in_signal_mask(pid, "SigBlk", signal_number);
}

struct HeldCase {
    const char* name;
    std::vector<int> signals;
    std::chrono::seconds ends_within;
};

class HeldLines : public testing::TestWithParam<HeldCase> {};

TEST_P(HeldLines, ATerminalThatStopsReadingCannotHoldOffASignal) {
#ifndef CA32K_WITH_TERMINAL
    GTEST_SKIP() << "built without the terminal device";
#endif
    const HeldCase& c = GetParam();
    TempDir dir;
    Terminal terminal;
    ASSERT_GE(terminal.slave, 0) << "no pseudo-terminal";
    ChildOptions options;
    options.command = {CA32K_RENDER, "--view", "--checksum", "--every", "1", "--rate", "500"};
    options.set_env = {{"CA32K_DEVICE", "terminal"},
                       {"CA32K_GRAPHICS", "blocks"},
                       {"TERM", "xterm-256color"},
                       {"COLORTERM", "truecolor"}};
    options.directory = dir.path();
    options.output_path = terminal.name;
    options.error_path = terminal.name;
    ChildProcess render(options);
    ASSERT_TRUE(wait_until(
        [&] {
            terminal.read_some();
            return terminal.seen > 200'000; // the picture is up, and frames keep coming
        },
        std::chrono::seconds(30)));
    ASSERT_TRUE(wait_until([&] { return terminal.full(); }, std::chrono::seconds(30)))
        << "the terminal never filled";

    std::size_t sent = 0;
    for (; sent < c.signals.size(); ++sent) {
        // A second SIGINT sent before the first is taken would be one with it: the next is
        // sent while the handler of the one before runs (the terminal holds it a while). On a
        // loaded machine the program may have ended by the one before meanwhile, as it should.
        if (sent > 0) {
            ASSERT_TRUE(wait_until(
                [&] { return handling(render.pid(), c.signals[sent - 1]) || !render.running(); },
                std::chrono::seconds(5)));
            if (!render.running()) {
                break;
            }
        }
        kill(render.pid(), c.signals[sent]);
    }
    const std::optional<int> code = render.wait_for_exit(c.ends_within);
    EXPECT_TRUE(code.has_value()) << "still running " << c.ends_within.count()
                                  << " s after the signal, the terminal not reading";
    if (code) {
        const int ended_by = render.end_signal() != 0 ? render.end_signal() : *code - 128;
        EXPECT_EQ(ended_by, c.signals[sent - 1]);
    }
    render.kill_and_reap();
}

// One signal: the terminal is given at most a second for the picture's end and one without
// taking a byte of the lines, then the render's own 10 s limit for what it still writes.
INSTANTIATE_TEST_SUITE_P(
    Signals, HeldLines,
    testing::Values(HeldCase{"CtrlC", {SIGINT}, std::chrono::seconds(30)},
                    HeldCase{"CtrlCTwice", {SIGINT, SIGINT}, std::chrono::seconds(5)},
                    HeldCase{"SigtermAfterCtrlC", {SIGINT, SIGTERM}, std::chrono::seconds(5)}),
    [](const testing::TestParamInfo<HeldCase>& info) { return info.param.name; });

} // namespace
