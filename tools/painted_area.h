// The part of the screen a run paints: the window and its three mirror images, from the
// window's first column and row to their mirrors. The rest of the screen stays dark for the
// whole run; --crop writes the painted part alone.
#pragma once

#include "automaton/window.h"
#include "platform/pc/frame_view.h"

namespace ca32k {

struct PaintedArea {
    int x = 0; // first column
    int y = 0; // first row
    int width = 0;
    int height = 0;
};

// For one of the run loop's windows (a factor of 0 or more) on a screen of that size.
PaintedArea painted_area(const Window& window, int screen_width, int screen_height);

// The view of that part of the screen.
FrameView crop_view(const FrameView& screen, const PaintedArea& area);

} // namespace ca32k
