/*
 * Splits packed colours into channels, either for an RGB or for the drawing and fill registers.
 */
#include "display/colour.h"

namespace ca32k {

// 1057 is 1024 + 32 + 1 and gives 1, 1, 1.
RGB color2RGB(int color) {
    return RGB{static_cast<std::int16_t>(red_of(color)), static_cast<std::int16_t>(green_of(color)),
               static_cast<std::int16_t>(blue_of(color))};
}

int realdrawcolor(int color) {
    setrgbpalette(kDrawColourRegister, red_of(color), green_of(color), blue_of(color));
    return color;
}
int realfillcolor(int color) {
    setrgbpalette(kFillColourRegister, red_of(color), green_of(color), blue_of(color));
    return color;
}

} // namespace ca32k
