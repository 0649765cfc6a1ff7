// The title of a window that shows a run: the mode, the seed, the generation and the pace, as
// "ca32k 640×480 /R7 · generation 1234 · 60/s". Nothing is ever drawn over the picture.
#pragma once

#include <cstdint>
#include <string>

namespace ca32k {

// The seed the run was started with (/R), for the title; 1 until set.
void set_title_seed(int seed);
int title_seed();

// `rate` as platform/pc/pace.h has it: generations a second, 0 for flat out ("max").
std::string run_title(int width, int height, int seed, std::uint64_t generation, double rate);

} // namespace ca32k
