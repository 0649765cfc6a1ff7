// The benchmarks' screen: graphics mode entered as the program enters it, under the headless
// device, and the window the run loop would sweep.
#pragma once

#include "automaton/window.h"

#include <benchmark/benchmark.h>

namespace ca32k::bench {

// Enters the mode of menu choice 1-3 (320x200, 640x480, 800x600) in the given rendering,
// seeds the generator with 1, settles the window factor and returns the window.
Window open_screen(int mode_choice, bool grey, float window_factor = 0.0F);

// Counters for `units` pieces of work in every iteration: nanoseconds per unit and units per
// second under the given names.
void set_rate_counters(benchmark::State& state, double units, const char* ns_name,
                       const char* rate_name);

} // namespace ca32k::bench
