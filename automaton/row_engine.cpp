#include "automaton/row_engine.h"

#include "automaton/neighbourhood.h"
#include "automaton/row_sweep.h"
#include "automaton/rule.h"
#include "display/graphics_layer.h"
#include "platform/pc/sweep_setting.h"
#include "system/globals.h"

#include <cstdint>

// Which engine is built (row_engine_avx2.cpp and row_engine_wasm.cpp test the same). The traced
// build records every kernel call of the per-cell sweep, so it has none.
#if defined(CA32K_NO_ROW_ENGINE) || defined(CA32K_KERNEL_TRACE)
#define CA32K_ENGINE_FOR_AVX2 0
#define CA32K_ENGINE_FOR_WASM 0
#elif defined(__x86_64__)
#define CA32K_ENGINE_FOR_AVX2 1
#define CA32K_ENGINE_FOR_WASM 0
#elif defined(__wasm__)
#define CA32K_ENGINE_FOR_AVX2 0
#define CA32K_ENGINE_FOR_WASM 1
#else
#define CA32K_ENGINE_FOR_AVX2 0
#define CA32K_ENGINE_FOR_WASM 0
#endif

namespace ca32k {

namespace row_engine {

std::uint16_t reference_value(int x, int y) {
    FILTER filter;
    fill_filter_through<NearScreenAccess>(x, y, &filter);
    apply_rules(&filter);
    return filter.pixel[kCentreCell].color;
}

} // namespace row_engine

#if CA32K_ENGINE_FOR_AVX2 || CA32K_ENGINE_FOR_WASM

namespace {

using row_engine::RowWindow;
using SweepFunction = bool (*)(const RowWindow&, bool);

// The engine for this CPU, or none. The CPU is asked once.
SweepFunction engine_for_this_cpu() {
#if CA32K_ENGINE_FOR_AVX2
    static const bool has_avx2 = __builtin_cpu_supports("avx2") != 0;
    return has_avx2 ? row_engine::sweep_avx2 : nullptr;
#else
    // Read through a volatile pointer, the call stays a call: the page's build would otherwise
    // inline the engine into the run loop, which ASYNCIFY instruments (it gives the page its
    // turns), and the instrumented engine was 1-2% slower there.
    static SweepFunction volatile engine = row_engine::sweep_wasm_simd;
    return engine;
#endif
}

// The windows whose mirror images and exceptions the row engine's rows are built for (see
// row_kernel.h): the run loop's windows, for every factor from 0 up to the one that leaves 17
// columns, on a screen whose size plot4's mirror lines match.
bool covers(const Window& w) {
    const int width = getmaxx() + 1;
    const int height = getmaxy() + 1;
    const int cells = w.xc - w.xs; // in each row, besides column xc
    return maxcolors >= kHighestColour && maxx == width - 1 && maxy == height - 1 &&
           maxx % 2 == 1 && maxy % 2 == 1 && w.xc == maxx / 2 + 1 && w.yc == maxy / 2 + 1 &&
           w.xs >= 0 && w.ys >= 0 && w.ys <= w.yc && cells >= row_engine::kMinimumCells &&
           cells <= row_engine::kMaximumCells;
}

} // namespace

bool row_engine_available() {
    return engine_for_this_cpu() != nullptr;
}

bool row_engine_sweep(const Window& window) {
    const SweepFunction engine = engine_for_this_cpu();
    if (engine == nullptr || reference_sweep_forced() || !covers(window)) {
        return false;
    }
    return engine(RowWindow{window.xs, window.ys, window.xc, window.yc, maxx, maxy},
                  grayscale != 0);
}

#else

bool row_engine_available() {
    return false;
}

bool row_engine_sweep(const Window& /*window*/) {
    return false;
}

#endif

} // namespace ca32k
