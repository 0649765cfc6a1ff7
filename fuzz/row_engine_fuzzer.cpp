// The row engine against the per-cell sweep, sweep after sweep, from screens the fuzzer
// chooses. Byte 0 picks the screen (0-5 mod 8: 320x200, the quickest; 6: 640x480; 7: 800x600);
// byte 1 the run loop's window
// factor (bits 0-2), grey (bit 3) and 1 to 4 sweeps (bits 4-5); byte 2 the width of a tile of
// pixels, 1 to 256; the rest are the tile's pixels, 16 bits each (little-endian, bit 15
// included), repeated over the whole screen. Where the engine applies, both must leave the same
// framebuffer, border included; it must apply to every window but the one of the factor 0.999
// (two columns wide), which the per-cell sweep takes, and in grey to every screen that is grey
// wherever the sweep reads.
#include "fuzz/fuzz_check.h"
#include "tests/support/headless_screen.h"
#include "tests/support/row_engine_check.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

using ca32k::fuzz::check;

constexpr int kModeChoices[8] = {1, 1, 1, 1, 1, 1, 2, 3};
constexpr float kFactors[] = {0.0F, 0.5F, 0.9F, 0.999F, 2.5F, 0.25F, 0.75F, 0.8F};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3 || !ca32k::row_engine_available()) {
        return 0;
    }
    const float factor = kFactors[data[1] & 7];
    const bool grey = (data[1] & 8) != 0;
    const int sweeps = 1 + ((data[1] >> 4) & 3);
    const int tile_width = 1 + data[2];
    std::vector<std::uint16_t> tile;
    for (std::size_t i = 3; i + 1 < size; i += 2) {
        tile.push_back(static_cast<std::uint16_t>(data[i] | data[i + 1] << 8));
    }
    if (tile.empty()) {
        tile.push_back(0);
    }

    ca32k::testing::enter_mode(kModeChoices[data[0] & 7]);
    ca32k::grayscale = grey ? 1 : 0;
    const ca32k::Window window = ca32k::testing::run_loop_window(factor);
    const int tile_rows = static_cast<int>((tile.size() + tile_width - 1) / tile_width);
    for (int y = 0; y <= ca32k::getmaxy(); ++y) {
        for (int x = 0; x <= ca32k::getmaxx(); ++x) {
            const std::size_t at =
                static_cast<std::size_t>((y % tile_rows) * tile_width + x % tile_width) %
                tile.size();
            *ca32k::kernel::pixel_address(x, y) = tile[at];
        }
    }
    for (int sweep = 0; sweep < sweeps; ++sweep) {
        const bool engine_expected =
            factor != kFactors[3] && (!grey || ca32k::testing::reads_only_grey(window));
        const ca32k::testing::SweepComparison result = ca32k::testing::compare_one_sweep(window);
        check(result.engine_applied == engine_expected,
              "the engine takes every window but the two columns of the factor 0.999, in grey "
              "where the sweep reads only grey");
        check(result.equal, "the engine's sweep leaves the per-cell sweep's pixels");
    }
    ca32k::restorecrtmode();
    return 0;
}
