#include "tools/interrupt.h"

#include <atomic>
#include <csignal>
#include <unistd.h>

namespace ca32k {

namespace {

volatile std::sig_atomic_t caught_signal = 0;
std::atomic<pid_t> group_to_end{0};
static_assert(std::atomic<pid_t>::is_always_lock_free, "read in a signal handler");

// Async-signal-safe: kill, sigaction, sigprocmask, raise and _exit only.
[[noreturn]] void end_at_once(int signal_number) {
    const pid_t group = group_to_end.load();
    if (group > 0) {
        kill(-group, SIGKILL);
    }
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal_number, &action, nullptr);
    sigset_t unblocked;
    sigemptyset(&unblocked);
    sigaddset(&unblocked, signal_number);
    raise(signal_number);
    sigprocmask(SIG_UNBLOCK, &unblocked, nullptr); // the signal's own action ends the process here
    _exit(128 + signal_number);
}

void note_signal(int signal_number) {
    if (signal_number == SIGALRM) {
        end_at_once(caught_signal != 0 ? caught_signal : SIGTERM); // finishing took too long
    }
    if (caught_signal != 0) {
        end_at_once(signal_number); // the second signal
    }
    caught_signal = signal_number;
    alarm(kLastResortSeconds);
}

void catch_signal(int signal_number) {
    struct sigaction action = {};
    action.sa_handler = note_signal;
    action.sa_flags = 0; // no SA_RESTART: a write or wait that blocks returns and looks at the flag
    sigemptyset(&action.sa_mask);
    sigaddset(&action.sa_mask, SIGINT);
    sigaddset(&action.sa_mask, SIGTERM);
    sigaddset(&action.sa_mask, SIGALRM);
    sigaction(signal_number, &action, nullptr);
}

} // namespace

void catch_interrupts() {
    catch_signal(SIGINT);
    catch_signal(SIGTERM);
    catch_signal(SIGALRM);
}

int interrupt_signal() {
    return caught_signal;
}

void end_along_with_process(pid_t group) {
    group_to_end.store(group);
}

} // namespace ca32k
