#include "automaton/sweep.h"

#include "automaton/rule.h"
#include "display/plot.h"
#include "platform/keyboard.h"

#include <cstdint>

namespace ca32k {

int getkey() {
    if (bioskey(1) == 0) {
        return 0;
    }
    const int key = bioskey(0);
    const int lo = key & 0xFF;
    const int hi = (key & 0xFF00) >> 8;
    return lo != 0 ? lo : hi + kKeyCodeForScanCode;
}

int do_ca(int xs, int ys, int xc, int yc, FILTER* filter) {
    const auto xlen = static_cast<std::int16_t>(xc - xs);
    const auto ylen = static_cast<std::int16_t>(yc - ys);
    for (;;) {
        for (int y = 0; y <= ylen; ++y) {
            for (int x = 0; x <= xlen; ++x) {
                const auto xp = static_cast<std::int16_t>(xs + x);
                const auto yp = static_cast<std::int16_t>(ys + y);
                fill_filter(xp, yp, filter);
                apply_rules(filter);
                plot4(xp, yp, filter->pixel[kCentreCell].color);
            }
        }
        const int key = getkey();
        if (key != 0) {
            return key;
        }
    }
}

} // namespace ca32k
