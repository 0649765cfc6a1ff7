// Which device shows the screen: the platform setting CA32K_DEVICE (auto, sdl, terminal).
// auto takes an SDL window when a display is there, else the terminal when standard output is
// one; with neither, initgraph fails with "Graphics hardware not detected".
#pragma once

#include "platform/pc/device.h"

namespace ca32k {

// A bad CA32K_DEVICE is named on standard error and fails with grError.
std::unique_ptr<Device> open_display_device(const FrameView& screen, int& error);

} // namespace ca32k
