// SDL follows the size of the windows it makes, but selects no events on a window it is given
// (the screen saver's), so it would never hear that one change size. This has the X server tell
// SDL's connection about that window's size too: SDL then resizes its surface and the picture
// is fitted again, as in a window of its own.
#pragma once

#include <SDL.h>

namespace ca32k {

// For a window made with SDL_CreateWindowFrom; nothing when SDL is not on X.
void follow_size_of_given_window(SDL_Window* window);

} // namespace ca32k
