// What a key poll costs the sweep with the window device open: most polls end at the clock,
// one per display refresh hands a copy of the screen to the window's thread. Runs on the display in
// DISPLAY, or on SDL's offscreen driver when there is none. Not a test: run it by hand
// (ca32k_sdl_poll_benchmark).
#include "platform/pc/device.h"
#include "platform/pc/graphics.h"
#include "platform/sdl/sdl_device.h"
#include "tests/support/headless_screen.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

// Opens the device in a mode of the menu (1: 320x200, 2: 640x480, 3: 800x600) for one
// benchmark.
class OpenDevice {
  public:
    explicit OpenDevice(int mode_choice) {
        if (!ca32k::testing::enter_mode(mode_choice, ca32k::open_sdl_device)) {
            std::fprintf(stderr, "cannot open the window device\n");
            std::exit(1);
        }
    }
    ~OpenDevice() { ca32k::restorecrtmode(); }
    ca32k::Device& device() { return *ca32k::current_device(); }
};

// Back-to-back polls, as a fast sweep makes them: nearly all end at the clock.
void BM_PollBetweenRefreshes(benchmark::State& state) {
    OpenDevice open(static_cast<int>(state.range(0)));
    ca32k::DeviceInput input;
    for (auto _ : state) {
        open.device().poll(input);
    }
    state.SetLabel(SDL_GetCurrentVideoDriver());
}

// A poll after a display refresh has passed: it stages a copy of the screen.
void BM_PollThatPresents(benchmark::State& state) {
    OpenDevice open(static_cast<int>(state.range(0)));
    ca32k::DeviceInput input;
    for (auto _ : state) {
        state.PauseTiming();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        state.ResumeTiming();
        open.device().poll(input);
    }
    state.SetLabel(SDL_GetCurrentVideoDriver());
}

BENCHMARK(BM_PollBetweenRefreshes)->Arg(1)->Arg(3);
BENCHMARK(BM_PollThatPresents)->Arg(1)->Arg(3)->Unit(benchmark::kMicrosecond)->Iterations(200);

} // namespace

int main(int argc, char** argv) {
    if (std::getenv("DISPLAY") == nullptr && std::getenv("SDL_VIDEODRIVER") == nullptr) {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}
