// Helpers for tests and benchmarks that drive the system's functions on a real framebuffer:
// enter graphics mode as the program does and read the screen back.
#pragma once

#include "control/main.h"
#include "display/graphics_layer.h"
#include "platform/headless/headless_device.h"
#include "platform/kit/screen_copy.h"
#include "platform/pc/run.h"
#include "system/globals.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace ca32k::testing {

// The one way tests and benchmarks enter graphics mode: start_run with the mode choice (1
// 320x200, 2 640x480, 3 800x600) as the command line's /V, under `run` (the headless device
// without a script, flat out, unless it says otherwise). False when the start-up failed.
inline bool enter_mode(int mode_choice, RunSetup run = {}) {
    if (run.device == nullptr) {
        run.device = open_headless_device;
    }
    const std::string mode = "/V" + std::to_string(mode_choice);
    const char* argv[] = {"ca32k", mode.c_str()};
    return start_run(std::move(run), 2, argv).exit_code == 0;
}

// The same under this device.
inline bool enter_mode(int mode_choice, DeviceOpener device) {
    RunSetup run;
    run.device = device;
    return enter_mode(mode_choice, std::move(run));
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
