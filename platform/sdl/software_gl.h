// Whether a renderer's OpenGL is drawn by the CPU alone (Mesa's llvmpipe, softpipe or swrast, as
// on a machine without a GPU or in a virtual X server), where every frame it scales costs a
// share of the CPU that a plain copy into the window does not.
#pragma once

#include <SDL.h>

namespace ca32k {

// False for a renderer of another kind, or when OpenGL does not name its renderer.
bool draws_with_software_gl(SDL_Renderer* renderer);

} // namespace ca32k
