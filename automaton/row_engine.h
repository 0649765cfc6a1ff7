// The row engine: the per-cell sweep's generation, pixel for pixel, computed a row at a time in
// vectors (AVX2 on x86-64, WebAssembly SIMD in the browser). It keeps nothing between sweeps:
// the screen stays the automaton's only state. do_ca takes it wherever it applies and the
// per-cell sweep everywhere else; the build option CA32K_ROW_ENGINE=OFF and the platform setting
// CA32K_SWEEP=reference leave the per-cell sweep alone.
#pragma once

#include "automaton/window.h"

namespace ca32k {

// One generation of the window, as the per-cell sweep makes it, when the row engine covers it:
// an engine built for this CPU, not switched off, a window as the run loop computes it (ending
// one past the centre, from column and row 0 or more, at least 17 columns wide), mirror lines
// that are the screen's and no colour limit; in grey, a screen that is grey wherever the sweep
// reads, as every run's is. Otherwise false, with nothing done.
bool row_engine_sweep(const Window& window);

// Whether this build has an engine for this CPU (CA32K_SWEEP aside).
bool row_engine_available();

} // namespace ca32k
