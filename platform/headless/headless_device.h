// The headless device: the screen lives only in memory and keystrokes come from the run's key
// script (platform/pc/run.h): those due once N sweeps have completed are brought in at the poll
// after sweep N, those due at 0 at the look at the first pattern.
#pragma once

#include "platform/pc/device.h"

namespace ca32k {

std::unique_ptr<Device> open_headless_device(const FrameView& screen, int& error);

} // namespace ca32k
