// Helpers for tests and benchmarks that drive the system's functions on a real framebuffer:
// enter graphics mode as the program does and read the screen back.
#pragma once

#include "control/main.h"
#include "display/graphics_layer.h"
#include "platform/headless/headless_device.h"
#include "platform/kit/screen_copy.h"
#include "platform/pc/device.h"
#include "system/globals.h"

#include <cstdint>
#include <vector>

namespace ca32k::testing {

// The one way tests and benchmarks enter graphics mode: every setting afresh, then the mode
// choice (1 320x200, 2 640x480, 3 800x600) started as the program starts it (try_start_graphics:
// init_graphics with its detect routine, then maxcolors, maxx and maxy), under the headless
// device without a script or under `device`. False when the start-up failed.
inline bool enter_mode(int mode_choice, DeviceOpener device = nullptr) {
    reset_globals();
    vmode = static_cast<std::int16_t>(mode_choice);
    if (device != nullptr) {
        set_device_opener(device);
    } else {
        use_headless_device({});
    }
    return try_start_graphics() == 0;
}

// The screen's pixels, row by row from the top.
inline std::vector<std::uint16_t> read_screen() {
    return copy_of(screen_frame()).pixels;
}

// Sets one pixel to a full colour value through the kernel, as plot4 does.
inline void set_pixel(int x, int y, int colour) {
    setrgbpalette(kPixelColourRegister, (colour >> 10) & 31, (colour >> 5) & 31, colour & 31);
    putpixel(x, y, 0);
}

} // namespace ca32k::testing
