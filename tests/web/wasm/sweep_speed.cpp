// The sweep alone in WebAssembly, with no page around it: generations a second of the real
// do_ca (the row engine where it applies), as the web build compiles it, on the three screens in
// colour and grey. Arguments: the seconds each case runs (default 2), then optionally the one
// mode (1-3) and rendering (0 colour, 1 grey) to run. tests/web/speed.mjs runs it in the browser
// beside the page; `node wasm-tests/ca32k_wasm_sweep_speed.js` runs it in node.
#include "automaton/filter.h"
#include "automaton/seeding.h"
#include "automaton/sweep.h"
#include "automaton/window.h"
#include "control/run_loop.h"
#include "platform/pc/keyboard.h"
#include "support/headless_screen.h"
#include "system/globals.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr std::uint16_t kAnyKey = 0x2D78; // x: a key waiting lets do_ca sweep once
constexpr int kSweepsBetweenClockReads = 50;

double generations_per_second(int mode, bool grey, double seconds) {
    using Clock = std::chrono::steady_clock;
    ca32k::testing::enter_mode(mode);
    ca32k::grayscale = grey ? 1 : 0;
    ca32k::windowscale = 0.0F;
    ca32k::begin_run(1);
    const ca32k::Window window = ca32k::compute_window();
    ca32k::seed_screen(window);
    ca32k::FILTER filter{};
    long generations = 0;
    const Clock::time_point start = Clock::now();
    const Clock::duration length =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    Clock::time_point now = start;
    for (; now - start < length; now = Clock::now()) {
        for (int i = 0; i < kSweepsBetweenClockReads; ++i) {
            ca32k::keyboard_push(kAnyKey);
            ca32k::do_ca(window, &filter);
        }
        generations += kSweepsBetweenClockReads;
    }
    ca32k::restorecrtmode();
    return static_cast<double>(generations) / std::chrono::duration<double>(now - start).count();
}

} // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 2.0;
    const int only_mode = argc > 2 ? std::atoi(argv[2]) : 0;
    const int only_grey = argc > 3 ? std::atoi(argv[3]) : -1;
    const char* const sizes[] = {"320x200", "640x480", "800x600"};
    for (int mode = 1; mode <= 3; ++mode) {
        for (const bool grey : {false, true}) {
            if ((only_mode != 0 && mode != only_mode) ||
                (only_grey >= 0 && grey != (only_grey != 0))) {
                continue;
            }
            std::printf("sweep alone, %s %s: %.0f generations per second\n", sizes[mode - 1],
                        grey ? "grey" : "colour", generations_per_second(mode, grey, seconds));
        }
    }
    return 0;
}
