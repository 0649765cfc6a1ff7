// What the terminal device spends on a frame, on real generations (seed 1, from the 20th on):
// the pick of each cell's pixel, half blocks (the pick and the bytes, in both colour modes), and
// the image forms (kitty, sixel), each at the size a 160x50 terminal gives the picture. Every
// iteration is the frame of the next generation, so each one changes the picture as a run does;
// bytes_per_frame is what goes to the terminal.
#include "automaton/filter.h"
#include "automaton/seeding.h"
#include "automaton/sweep.h"
#include "bench/bench_screen.h"
#include "platform/kit/screen_copy.h"
#include "platform/pc/graphics.h"
#include "platform/pc/keyboard.h"
#include "platform/terminal/frame_encoder.h"
#include "platform/terminal/frame_layout.h"
#include "platform/terminal/image_layout.h"
#include "platform/terminal/image_presenter.h"

#include <map>
#include <string>
#include <vector>

namespace ca32k::bench {
namespace {

constexpr int kColumns = 160;
constexpr int kRows = 50;
constexpr int kFirstGeneration = 20;
constexpr int kGenerations = 60;
constexpr std::uint16_t kAnyKey = 0x2D78; // x
// kitty's cells at its usual 10-point font, xterm's at its default one.
constexpr CellSize kKittyCell{8, 17};
constexpr CellSize kXtermCell{6, 13};
// xterm's as a VT340 (256 where a terminal does not say).
constexpr int kColourRegisters = 1024;

// The generations of a mode, made once.
const std::vector<ScreenCopy>& generations(int mode) {
    static std::map<int, std::vector<ScreenCopy>> made;
    std::vector<ScreenCopy>& screens = made[mode];
    if (screens.empty()) {
        const Window window = open_screen(mode, false);
        seed_screen(window);
        FILTER filter{};
        for (int g = 1; g < kFirstGeneration + kGenerations; ++g) {
            keyboard_push(kAnyKey);
            do_ca(window, &filter);
            if (g >= kFirstGeneration) {
                screens.push_back(copy_of(screen_frame()));
            }
        }
    }
    return screens;
}

void count_frames(benchmark::State& state, double bytes) {
    state.counters["bytes_per_frame"] =
        benchmark::Counter(bytes, benchmark::Counter::kAvgIterations);
    state.counters["frames_per_s"] =
        benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_CellPixels(benchmark::State& state) {
    const std::vector<ScreenCopy>& screens = generations(static_cast<int>(state.range(0)));
    const FrameLayout layout = fit_frame(kColumns, kRows, screens[0].width, screens[0].height);
    std::vector<std::uint32_t> pixels;
    std::size_t next = 0;
    for (auto _ : state) {
        scale_picture(layout, screens[next].view(), pixels);
        benchmark::DoNotOptimize(pixels.data());
        next = (next + 1) % screens.size();
    }
    count_frames(state, 0);
}
BENCHMARK(BM_CellPixels)->ArgName("mode")->DenseRange(1, 3)->Unit(benchmark::kMicrosecond);

void BM_HalfBlockFrame(benchmark::State& state) {
    const std::vector<ScreenCopy>& screens = generations(static_cast<int>(state.range(0)));
    const ColourMode mode = state.range(1) != 0 ? ColourMode::palette256 : ColourMode::truecolor;
    const FrameLayout layout = fit_frame(kColumns, kRows, screens[0].width, screens[0].height);
    FrameEncoder encoder;
    std::vector<std::uint32_t> pixels;
    std::string out;
    scale_picture(layout, screens.back().view(), pixels);
    encoder.encode(layout, pixels, mode, out); // the screen as the last frame left it
    double bytes = 0;
    std::size_t next = 0;
    for (auto _ : state) {
        out.clear();
        scale_picture(layout, screens[next].view(), pixels);
        encoder.encode(layout, pixels, mode, out);
        bytes += static_cast<double>(out.size());
        next = (next + 1) % screens.size();
    }
    count_frames(state, bytes);
}
BENCHMARK(BM_HalfBlockFrame)
    ->ArgNames({"mode", "palette256"})
    ->ArgsProduct({{1, 2, 3}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

// With kitty, `file`: the terminal answers that it reads the pixels from a file, and each frame
// is answered at once; else they go in the stream.
void image_frames(benchmark::State& state, Graphics graphics, CellSize cell, bool file = false,
                  int registers = kColourRegisters) {
    const std::vector<ScreenCopy>& screens = generations(static_cast<int>(state.range(0)));
    const bool sixel = graphics == Graphics::sixel;
    const ImageLayout layout = fit_image(kColumns, kRows, cell.width, cell.height, screens[0].width,
                                         screens[0].height, sixel ? 1 : 0, sixel);
    ImagePresenter presenter(graphics, registers);
    const auto now = ImagePresenter::Clock::now();
    std::string out;
    if (!presenter.present(layout, cell.height, screens.back().view(), now, out)) {
        presenter.take_answer(file); // the question whether a file will do
        presenter.present(layout, cell.height, screens.back().view(), now, out);
        presenter.take_answer(true);
    }
    if (presenter.through_file() != file) {
        state.SkipWithError("the pixels do not go the way asked");
        return;
    }
    double bytes = 0;
    std::size_t next = 0;
    for (auto _ : state) {
        out.clear();
        presenter.present(layout, cell.height, screens[next].view(), now, out);
        presenter.take_answer(true);
        bytes += static_cast<double>(out.size());
        next = (next + 1) % screens.size();
    }
    count_frames(state, bytes);
}

void BM_KittyFrame(benchmark::State& state) {
    image_frames(state, Graphics::kitty, kKittyCell, state.range(1) != 0);
}
BENCHMARK(BM_KittyFrame)
    ->ArgNames({"mode", "file"})
    ->ArgsProduct({{1, 2, 3}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

void BM_SixelFrame(benchmark::State& state) {
    image_frames(state, Graphics::sixel, kXtermCell, false, static_cast<int>(state.range(1)));
}
BENCHMARK(BM_SixelFrame)
    ->ArgNames({"mode", "registers"})
    ->ArgsProduct({{1, 2, 3}, {256, kColourRegisters}})
    ->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace ca32k::bench
