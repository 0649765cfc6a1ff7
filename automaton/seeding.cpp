/*
 * Paints a window with random colours row by row, so the order of the draws decides which picture
 * a generator state yields.
 */
#include "automaton/seeding.h"

#include "automaton/random.h"
#include "display/colour.h"
#include "display/plot.h"
#include "system/globals.h"

#include <cstdint>

namespace ca32k {

namespace {

// Bits 13-9 of one number from the generator.
int draw_channel() {
    // A draw of 20000 scales to 39, and the mask leaves 7.
    return ((rand() * 64) / 32768) & 0x1F;
}

int draw_colour() {
    if (grayscale != 0) {
        const int v = draw_channel();
        return v * 1024 + v * 32 + v;
    }
    // Separate statements fix the draw order; as call arguments it would be unspecified.
    const int red = draw_channel();
    const int green = draw_channel();
    const int blue = draw_channel();
    return make_colour(red, green, blue);
}

} // namespace

void seed_screen(int xs, int ys, int xc, int yc) {
    const Window window{xs, ys, xc, yc};
    for (int y = 0; y <= window.ylen(); ++y) {
        for (int x = 0; x <= window.xlen(); ++x) {
            const int colour = draw_colour();
            plot4(static_cast<std::int16_t>(xs + x), static_cast<std::int16_t>(ys + y), colour);
        }
    }
}

} // namespace ca32k
