// The per-cell steps alone: fill_filter and apply_rules, on neighbourhoods of a pattern that
// has run for a while.
#include "bench/bench_screen.h"

#include "automaton/filter.h"
#include "automaton/rule.h"
#include "automaton/seeding.h"
#include "automaton/sweep.h"
#include "platform/pc/keyboard.h"
#include "system/globals.h"

#include <vector>

namespace ca32k::bench {
namespace {

// At 150 cells to a row, 4096 cells fill 27 full rows and 46 cells of the next, which stays inside
// the 320x200 window.
constexpr int kCellsPerIteration = 4096;

// The 320x200 screen after a few sweeps of a seeded pattern.
Window evolved_screen(bool grey) {
    const Window window = open_screen(1, grey);
    seed_screen(window);
    FILTER filter{};
    for (int sweep = 0; sweep < 10; ++sweep) {
        // The key must be waiting before do_ca is entered: it completes one sweep, polls, finds
        // the key and returns. Without it the sweeps would go on with nothing to end them.
        keyboard_push(0x2D78);
        do_ca(window, &filter);
    }
    return window;
}

void BM_ApplyRules(benchmark::State& state) {
    const Window window = evolved_screen(state.range(0) != 0);
    std::vector<FILTER> filters(kCellsPerIteration);
    // Filling happens before the timed loop, so only apply_rules is measured. Index 151, for
    // example, is column 1 of row 1, counted from the window's corner.
    for (int i = 0; i < kCellsPerIteration; ++i) {
        fill_filter(window.xs + i % 150, window.ys + i / 150, &filters[i]);
    }
    for (auto _ : state) {
        for (FILTER& filter : filters) {
            apply_rules(&filter);
        }
        // Makes the compiler treat the filters' memory as read, so the results cannot be dropped
        // as unused.
        benchmark::ClobberMemory();
    }
    set_rate_counters(state, kCellsPerIteration, "ns_per_call", "calls_per_s");
}
BENCHMARK(BM_ApplyRules)->ArgName("grey")->Arg(0)->Arg(1);

void BM_FillFilter(benchmark::State& state) {
    const Window window = evolved_screen(false);
    FILTER filter{};
    for (auto _ : state) {
        for (int i = 0; i < kCellsPerIteration; ++i) {
            fill_filter(window.xs + i % 150, window.ys + i / 150, &filter);
            // One filter is overwritten by each call, so every result has to count as used, or
            // earlier fills could be optimised away.
            benchmark::DoNotOptimize(filter);
        }
    }
    set_rate_counters(state, kCellsPerIteration, "ns_per_call", "calls_per_s");
}
BENCHMARK(BM_FillFilter);

} // namespace
} // namespace ca32k::bench
