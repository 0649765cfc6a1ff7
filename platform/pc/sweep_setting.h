// The platform setting CA32K_SWEEP, read at each graphics start-up: `auto` (the default, also
// when empty) lets the sweep take the row engine wherever it applies; `reference` makes every
// sweep the per-cell one, for comparison and for CPUs the engine may not suit.
#pragma once

namespace ca32k {

// Reads CA32K_SWEEP. False, after a line on standard error naming the values, for a value it
// does not know; the setting is then left as it was.
bool read_sweep_setting();

bool reference_sweep_forced();

// For tests and benchmarks that compare the two in one process.
void force_reference_sweep(bool forced);

} // namespace ca32k
