// Whether a window's X server lets clients draw OpenGL on a GPU directly (DRI3 or DRI2). Without
// it (a virtual X server such as Xvfb, a display across the network) OpenGL is drawn by the CPU.
#pragma once

#include <SDL.h>

namespace ca32k {

// True as well for a window that is not on X11, which this cannot tell of.
bool x11_offers_direct_rendering(SDL_Window* window);

} // namespace ca32k
