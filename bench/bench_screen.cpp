#include "bench/bench_screen.h"

#include "control/run_loop.h"
#include "system/globals.h"
#include "tests/support/headless_screen.h"

namespace ca32k::bench {

Window open_screen(int mode_choice, bool grey, float window_factor) {
    testing::enter_mode(mode_choice);
    grayscale = grey ? 1 : 0;
    windowscale = window_factor;
    begin_run(1);
    return compute_window();
}

void set_rate_counters(benchmark::State& state, double units, const char* ns_name,
                       const char* rate_name) {
    using benchmark::Counter;
    // An inverted rate is seconds per unit, shown with its prefix (12.3n is 12.3 ns).
    state.counters[ns_name] = Counter(units, Counter::kIsIterationInvariantRate | Counter::kInvert);
    state.counters[rate_name] = Counter(units, Counter::kIsIterationInvariantRate);
}

} // namespace ca32k::bench
