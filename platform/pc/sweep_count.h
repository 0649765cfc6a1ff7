// How many sweeps the system has completed since graphics mode came on, over every pattern of
// the run (a new pattern does not start it afresh). The sweep counts each one as it ends, before
// the key poll that follows it. Devices and tools read it (the title's generation, a run's
// length); none counts polls for it.
#pragma once

#include <cstdint>

namespace ca32k {

std::uint64_t sweeps_done();

// By the sweep (do_ca), once a generation is complete.
void count_sweep();

// By initgraph, as graphics mode comes on.
void reset_sweep_count();

} // namespace ca32k
