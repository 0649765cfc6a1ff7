// The calls the traced graphics kernel has seen since the last clear.
#pragma once

#include <string>
#include <vector>

namespace ca32k::testing {

// Each call as text: "setrgbpalette 1026 31 0 31", "putpixel 10 20", "getpixel 9 21".
std::vector<std::string>& kernel_calls();
void start_tracing();
void stop_tracing();

} // namespace ca32k::testing
