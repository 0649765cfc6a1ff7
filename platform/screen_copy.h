// A copy of the screen for a device's own thread, which must not read the framebuffer while the
// sweeps write it.
#pragma once

#include <cstdint>
#include <vector>

namespace ca32k {

// The screen's rows, width x height pixels from the top, one after another, into `into`.
void copy_screen(int width, int height, std::vector<std::uint16_t>& into);

} // namespace ca32k
