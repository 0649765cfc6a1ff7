// The terminal device: the screen drawn in the terminal that standard output is, local or over
// SSH, and the terminal's key presses as PC keystrokes. Graphics mode takes the terminal's
// alternate screen; leaving it, on every way out, brings back the terminal as it was.
#pragma once

#include "platform/pc/device.h"

namespace ca32k {

// Null when the terminal cannot be used: a line on standard error says why, and `error` is
// grNotDetected when there is no terminal to draw on (TERM unset, empty or dumb, its modes
// cannot be read or set), grError for a bad setting (CA32K_COLORS, CA32K_GRAPHICS).
std::unique_ptr<Device> open_terminal_device(const FrameView& screen, int& error);

// Standard output is a terminal that can show the picture (TERM names one).
bool terminal_device_possible();

} // namespace ca32k
