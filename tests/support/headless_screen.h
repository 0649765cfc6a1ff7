// Helpers for tests that drive the system's functions on a real framebuffer: start the
// headless device in a mode and read the screen back.
#pragma once

#include "display/graphics_layer.h"
#include "platform/headless/headless_device.h"
#include "system/globals.h"

#include <cstdint>
#include <vector>

namespace ca32k::testing {

// Enters graphics mode (driver mode 0 to 4) under the headless device and records maxx, maxy
// and maxcolors as the system does after start-up.
inline void enter_mode(int driver_mode) {
    reset_globals();
    use_headless_device({});
    installuserdriver(
        "Svga32k", +[] { return 0; });
    registerfarbgidriver(Svga32k_fdriver);
    std::int16_t driver = 10; // the installed driver's number
    std::int16_t mode = static_cast<std::int16_t>(driver_mode);
    initgraph(&driver, &mode, "");
    graphresult();
    maxcolors = static_cast<std::int16_t>(getmaxcolor());
    maxx = static_cast<std::int16_t>(getmaxx());
    maxy = static_cast<std::int16_t>(getmaxy());
}

inline std::vector<std::uint16_t> read_screen() {
    std::vector<std::uint16_t> pixels;
    for (int y = 0; y <= getmaxy(); ++y) {
        for (int x = 0; x <= getmaxx(); ++x) {
            pixels.push_back(getpixel32k(x, y));
        }
    }
    return pixels;
}

// Sets one pixel to a full colour value through the kernel, as plot4 does.
inline void set_pixel(int x, int y, int color) {
    setrgbpalette(kPixelColorRegister, (color >> 10) & 31, (color >> 5) & 31, color & 31);
    putpixel(x, y, 0);
}

} // namespace ca32k::testing
