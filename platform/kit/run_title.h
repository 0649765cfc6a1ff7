// The title of a window that shows a run: the mode, the seed, the generation and the pace, as
// "ca32k 640×480 /R7 · generation 1234 · 60/s", and "· paused" after it while Pause holds the
// program. Nothing is ever drawn over the picture.
#pragma once

#include <cstdint>
#include <string>

namespace ca32k {

// `seed` is the run's (platform/pc/run.h); `rate` as platform/pc/pace.h has it: generations a
// second, 0 for flat out ("max").
std::string run_title(int width, int height, int seed, std::uint64_t generation, double rate,
                      bool held = false);

} // namespace ca32k
