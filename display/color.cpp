#include "display/color.h"

#include "display/graphics_layer.h"

namespace ca32k {

namespace {

// The shift is arithmetic on the signed 16-bit value; the mask removes copies of bit 15.
int red_of(int color) {
    return (static_cast<std::int16_t>(color) >> 10) & 31;
}
int green_of(int color) {
    return (static_cast<std::int16_t>(color) >> 5) & 31;
}
int blue_of(int color) {
    return static_cast<std::int16_t>(color) & 31;
}

int set_color_register(int register_number, int color) {
    setrgbpalette(register_number, red_of(color), green_of(color), blue_of(color));
    return color;
}

} // namespace

RGB color2RGB(int color) {
    return RGB{static_cast<std::int16_t>(red_of(color)), static_cast<std::int16_t>(green_of(color)),
               static_cast<std::int16_t>(blue_of(color))};
}

int realcolor(int color) {
    return set_color_register(kPixelColorRegister, color);
}
int realdrawcolor(int color) {
    return set_color_register(kDrawColorRegister, color);
}
int realfillcolor(int color) {
    return set_color_register(kFillColorRegister, color);
}

} // namespace ca32k
