// Whole sweeps of the real do_ca, and seeding, on the three screens.
#include "bench/bench_screen.h"

#include "automaton/filter.h"
#include "automaton/seeding.h"
#include "automaton/sweep.h"
#include "platform/keyboard.h"

namespace ca32k::bench {
namespace {

constexpr std::uint16_t kAnyKey = 0x2D78; // x

// A key already waiting when do_ca is entered lets exactly one full sweep run, then do_ca
// takes it and returns: each iteration is one generation of the real sweep, key poll included.
void sweep_seeded_window(benchmark::State& state, const Window& window) {
    seed_screen(window.xs, window.ys, window.xc, window.yc);
    FILTER filter{};
    for (auto _ : state) {
        keyboard_push(kAnyKey);
        benchmark::DoNotOptimize(do_ca(window.xs, window.ys, window.xc, window.yc, &filter));
    }
    set_rate_counters(state, static_cast<double>(window.cells()), "ns_per_cell", "cells_per_s");
}

void BM_Sweep(benchmark::State& state) {
    sweep_seeded_window(state, open_screen(static_cast<int>(state.range(0)), state.range(1) != 0));
    state.counters["generations_per_s"] =
        benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_Sweep)
    ->ArgNames({"mode", "grey"})
    ->ArgsProduct({{1, 2, 3}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

// The window factor 0.9: a small window in the middle of the 800x600 screen.
void BM_SweepLargestFactor(benchmark::State& state) {
    sweep_seeded_window(state, open_screen(3, state.range(0) != 0, 0.9F));
}
BENCHMARK(BM_SweepLargestFactor)->ArgName("grey")->Arg(0)->Arg(1);

void BM_Seeding(benchmark::State& state) {
    const Window window = open_screen(static_cast<int>(state.range(0)), state.range(1) != 0);
    for (auto _ : state) {
        seed_screen(window.xs, window.ys, window.xc, window.yc);
    }
    set_rate_counters(state, static_cast<double>(window.cells()), "ns_per_cell", "cells_per_s");
}
BENCHMARK(BM_Seeding)
    ->ArgNames({"mode", "grey"})
    ->ArgsProduct({{1, 2, 3}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace ca32k::bench
