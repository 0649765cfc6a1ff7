// The generation on the screen: how many sweeps the system has completed since graphics mode
// came on. The sweep counts each one as it ends, before the key poll that follows it, so at a
// key poll the screen holds generation sweeps_done() of its pattern's run. Devices and tools read
// it; none counts polls for it.
#pragma once

#include <cstdint>

namespace ca32k {

std::uint64_t sweeps_done();

// By the sweep (do_ca), once a generation is complete.
void count_sweep();

// By initgraph, as graphics mode comes on.
void reset_sweep_count();

} // namespace ca32k
