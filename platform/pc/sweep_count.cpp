/*
 * Keeps a process-wide counter that count_sweep raises by one and reset_sweep_count zeroes.
 */
#include "platform/pc/sweep_count.h"

namespace ca32k {

namespace {
std::uint64_t sweeps = 0;
}

std::uint64_t sweeps_done() {
    return sweeps;
}

void count_sweep() {
    ++sweeps;
}

void reset_sweep_count() {
    sweeps = 0;
}

} // namespace ca32k
