// Whole sweeps of the real do_ca, and seeding, on the three screens. The sweeps run both ways:
// engine 0 is the per-cell sweep (the reference, forced as CA32K_SWEEP=reference forces it),
// engine 1 the row engine where it applies.
#include "bench/bench_screen.h"

#include "automaton/filter.h"
#include "automaton/row_engine.h"
#include "automaton/seeding.h"
#include "automaton/sweep.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/sweep_setting.h"

namespace ca32k::bench {
namespace {

constexpr std::uint16_t kAnyKey = 0x2D78; // x

// A key already waiting when do_ca is entered lets exactly one full sweep run, then do_ca
// takes it and returns: each iteration is one generation of the real sweep, key poll included.
void sweep_seeded_window(benchmark::State& state, const Window& window, bool engine) {
    if (engine && !row_engine_available()) {
        state.SkipWithError("no row engine in this build or for this CPU");
        return;
    }
    force_reference_sweep(!engine);
    seed_screen(window);
    FILTER filter{};
    for (auto _ : state) {
        keyboard_push(kAnyKey);
        benchmark::DoNotOptimize(do_ca(window, &filter));
    }
    set_rate_counters(state, static_cast<double>(window.cells()), "ns_per_cell", "cells_per_s");
    force_reference_sweep(false);
}

void BM_Sweep(benchmark::State& state) {
    sweep_seeded_window(state, open_screen(static_cast<int>(state.range(0)), state.range(1) != 0),
                        state.range(2) != 0);
    state.counters["generations_per_s"] =
        benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_Sweep)
    ->ArgNames({"mode", "grey", "engine"})
    ->ArgsProduct({{1, 2, 3}, {0, 1}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

// The window factor 0.9: a small window in the middle of the 800x600 screen.
void BM_SweepLargestFactor(benchmark::State& state) {
    sweep_seeded_window(state, open_screen(3, state.range(0) != 0, 0.9F), state.range(1) != 0);
}
BENCHMARK(BM_SweepLargestFactor)->ArgNames({"grey", "engine"})->ArgsProduct({{0, 1}, {0, 1}});

void BM_Seeding(benchmark::State& state) {
    const Window window = open_screen(static_cast<int>(state.range(0)), state.range(1) != 0);
    for (auto _ : state) {
        seed_screen(window);
    }
    set_rate_counters(state, static_cast<double>(window.cells()), "ns_per_cell", "cells_per_s");
}
BENCHMARK(BM_Seeding)
    ->ArgNames({"mode", "grey"})
    ->ArgsProduct({{1, 2, 3}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace ca32k::bench
