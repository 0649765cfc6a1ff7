// The display's own screenshot key: the screen as it stands saved as the next free numbered
// PNG in the current directory (ca32k-0001.png, ...), never overwriting a file; a line on
// standard error, headed by the running program's name, names it.
#pragma once

#include "platform/pc/frame_view.h"

namespace ca32k {

// Saves `screen` (the device's view of it, read on the sweep's thread). Returns false (after a
// line on standard error) when no file could be written.
bool save_screenshot(const FrameView& screen);

} // namespace ca32k
