/*
 * Loads a packed colour's three channels into the drawing or fill register and hands the colour
 * back unchanged.
 */
#include "display/color.h"

namespace ca32k {

int realdrawcolor(int color) {
    setrgbpalette(kDrawColorRegister, red_of(color), green_of(color), blue_of(color));
    return color;
}
int realfillcolor(int color) {
    setrgbpalette(kFillColorRegister, red_of(color), green_of(color), blue_of(color));
    return color;
}

} // namespace ca32k
