#include "tools/interrupt.h"

#include <csignal>

namespace ca32k {

namespace {

volatile std::sig_atomic_t caught_signal = 0;

void note_signal(int signal_number) {
    caught_signal = signal_number;
}

void catch_signal(int signal_number) {
    struct sigaction action = {};
    action.sa_handler = note_signal;
    action.sa_flags = SA_RESTART | SA_RESETHAND; // the second signal acts as usual
    sigemptyset(&action.sa_mask);
    sigaction(signal_number, &action, nullptr);
}

} // namespace

void catch_interrupts() {
    catch_signal(SIGINT);
    catch_signal(SIGTERM);
}

int interrupt_signal() {
    return caught_signal;
}

} // namespace ca32k
