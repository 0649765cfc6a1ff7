// The signals that end a program by default asking the tool to stop: Ctrl+C (SIGINT), SIGTERM,
// SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM and the rest of those sent from outside (a crash's
// own signals are left alone, and a signal ignored at start stays ignored). The signal sets a
// flag, which the run looks at between generations and every wait of the tool looks at while it
// waits, so that everything written so far can be finished properly and nothing half-made is
// left; blocking calls are interrupted by it, not restarted. Should that take longer than
// kLastResortSeconds, or a second signal come, the processes handed to end_along_with_process
// are ended and the process ends by the signal at once.
#pragma once

#include <sys/types.h>

namespace ca32k {

constexpr unsigned kLastResortSeconds = 10;

void catch_interrupts();

// The signal that asked to stop, 0 while none has.
int interrupt_signal();

// The process group killed when the process has to end at once; 0: none.
void end_along_with_process(pid_t group);

// Child processes that are themselves told of a signal that ends this process at once (they
// end their own children then), up to kMostForwarded at a time.
constexpr int kMostForwarded = 1024;
bool forward_last_signal_to(pid_t child);
void stop_forwarding_to(pid_t child);

} // namespace ca32k
