#include "tools/interrupt.h"

#include <array>
#include <atomic>
#include <csignal>
#include <unistd.h>

namespace ca32k {

namespace {

volatile std::sig_atomic_t caught_signal = 0;
volatile std::sig_atomic_t last_resort_armed = 0;
std::atomic<pid_t> group_to_end{0};
std::array<std::atomic<pid_t>, kMostForwarded> forwarded{};
static_assert(std::atomic<pid_t>::is_always_lock_free, "read in a signal handler");

// The asynchronous signals whose default action ends the process; besides these, the real-time
// signals. SIGPIPE and SIGXFSZ are ignored by the program, a crash's signals are not caught.
constexpr int kEndingSignals[] = {SIGINT,    SIGTERM, SIGHUP, SIGQUIT, SIGUSR1,   SIGUSR2, SIGALRM,
                                  SIGVTALRM, SIGPROF, SIGIO,  SIGPWR,  SIGSTKFLT, SIGXCPU};

template <typename Each> void for_each_ending_signal(Each each) {
    for (const int signal_number : kEndingSignals) {
        each(signal_number);
    }
    for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number) {
        each(signal_number);
    }
}

// Async-signal-safe: kill, sigaction, sigprocmask, raise and _exit only.
[[noreturn]] void end_at_once(int signal_number) {
    const pid_t group = group_to_end.load();
    if (group > 0) {
        kill(-group, SIGKILL);
    }
    for (const std::atomic<pid_t>& child : forwarded) {
        if (const pid_t pid = child.load(); pid > 0) {
            kill(pid, signal_number);
        }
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

void note_signal(int signal_number, siginfo_t* info, void*) {
    // The kernel's own SIGALRM is the last resort's alarm (raised again by this process when
    // another handler, the terminal session's, took it first); one sent by anyone else is a
    // signal like the others.
    const bool own_alarm = info != nullptr && (info->si_code == SI_KERNEL ||
                                               (info->si_code <= 0 && info->si_pid == getpid()));
    if (signal_number == SIGALRM && own_alarm && last_resort_armed != 0) {
        end_at_once(caught_signal != 0 ? caught_signal : SIGTERM); // finishing took too long
    }
    if (caught_signal != 0) {
        end_at_once(signal_number); // the second signal
    }
    caught_signal = signal_number;
    last_resort_armed = 1;
    alarm(kLastResortSeconds);
}

} // namespace

void catch_interrupts() {
    struct sigaction action = {};
    action.sa_sigaction = note_signal;
    // No SA_RESTART: a write or wait that blocks returns and looks at the flag.
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    for_each_ending_signal([&](int signal_number) { sigaddset(&action.sa_mask, signal_number); });
    for_each_ending_signal([&](int signal_number) {
        struct sigaction before = {};
        if (sigaction(signal_number, nullptr, &before) == 0 && before.sa_handler != SIG_IGN) {
            sigaction(signal_number, &action,
                      nullptr); // one ignored from the start (nohup) stays so
        }
    });
}

int interrupt_signal() {
    return caught_signal;
}

void end_along_with_process(pid_t group) {
    group_to_end.store(group);
}

bool forward_last_signal_to(pid_t child) {
    for (std::atomic<pid_t>& slot : forwarded) {
        pid_t free = 0;
        if (slot.compare_exchange_strong(free, child)) {
            return true;
        }
    }
    return false;
}

void stop_forwarding_to(pid_t child) {
    for (std::atomic<pid_t>& slot : forwarded) {
        pid_t same = child;
        if (slot.compare_exchange_strong(same, 0)) {
            return;
        }
    }
}

} // namespace ca32k
