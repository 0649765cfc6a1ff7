// PNG files of the screen (platform/kit/screen_files.h) with zlib's and libpng's settings: the
// time to encode and the bytes, over the three modes and a few generations, in colour and grey.
// The figures chose kScreenPngSettings (settings 1 below); run them pinned to one core:
//   taskset -c 2 build/<dir>/bench/ca32k_png_bench --benchmark_counters_tabular=true
// (--benchmark_filter='mode:3/grey:0/generation:100/settings:[01]$' for the README's line).
#include "bench/bench_screen.h"

#include "automaton/filter.h"
#include "automaton/seeding.h"
#include "automaton/sweep.h"
#include "platform/kit/screen_copy.h"
#include "platform/kit/screen_files.h"
#include "platform/pc/graphics.h"
#include "platform/pc/keyboard.h"

#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace ca32k::bench {
namespace {

constexpr std::uint16_t kAnyKey = 0x2D78; // x

struct NamedSettings {
    const char* name;
    PngSettings settings;
};

constexpr NamedSettings kSettings[] = {
    {"libpng default (6, all filters, filtered)", kLibpngDefaultSettings},
    {"1, no filter", {1, 0, 0x08}},
    {"1, no filter, rle", {1, 3, 0x08}},
    {"1, sub", {1, 0, 0x10}},
    {"1, up", {1, 0, 0x20}},
    {"1, paeth", {1, 0, 0x80}},
    {"1, all filters", {1, 1, 0xF8}},
    {"3, no filter", {3, 0, 0x08}},
    {"6, no filter", {6, 0, 0x08}},
    {"9, no filter", {9, 0, 0x08}},
};

// The screen of seed 1 after `generations` sweeps, made once for each mode, rendering and
// generation.
const ScreenCopy& screen_after(int mode, bool grey, int generations) {
    static std::map<std::tuple<int, bool, int>, ScreenCopy> screens;
    const auto key = std::make_tuple(mode, grey, generations);
    if (const auto found = screens.find(key); found != screens.end()) {
        return found->second;
    }
    const Window window = open_screen(mode, grey);
    seed_screen(window);
    FILTER filter{};
    for (int i = 0; i < generations; ++i) {
        keyboard_push(kAnyKey); // one sweep, then do_ca takes the key and returns
        do_ca(window, &filter);
    }
    return screens[key] = copy_of(screen_frame());
}

void BM_EncodePng(benchmark::State& state) {
    const NamedSettings& named = kSettings[state.range(3)];
    const ScreenCopy& screen = screen_after(static_cast<int>(state.range(0)), state.range(1) != 0,
                                            static_cast<int>(state.range(2)));
    std::vector<unsigned char> bytes;
    std::string error;
    for (auto _ : state) {
        if (!encode_png_screen(screen.view(), bytes, error, named.settings)) {
            state.SkipWithError(error.c_str());
            return;
        }
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetLabel(named.name);
    state.counters["KB"] = static_cast<double>(bytes.size()) / 1000.0;
}
BENCHMARK(BM_EncodePng)
    ->ArgNames({"mode", "grey", "generation", "settings"})
    ->ArgsProduct({{1, 2, 3}, {0, 1}, {0, 10, 100}, benchmark::CreateDenseRange(0, 9, 1)})
    ->Unit(benchmark::kMillisecond);

} // namespace
} // namespace ca32k::bench
