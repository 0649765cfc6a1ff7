/*
 * Joins a run's figures into its window title, with "max" in place of a number when the rate
 * equals kFlatOut and the pause mark last.
 */
#include "platform/kit/run_title.h"

#include "platform/pc/pace.h"

namespace ca32k {

std::string run_title(int width, int height, int seed, std::uint64_t generation, double rate,
                      bool held) {
    const std::string pace = rate == kFlatOut ? "max" : rate_text(rate) + "/s";
    return "ca32k " + std::to_string(width) + "×" + std::to_string(height) + " /R" +
           std::to_string(seed) + " · generation " + std::to_string(generation) + " · " + pace +
           (held ? " · paused" : "");
}

} // namespace ca32k
