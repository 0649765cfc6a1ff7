#include "platform/kit/run_title.h"

#include "platform/pc/pace.h"

namespace ca32k {

namespace {
int seed_for_title = 1;
} // namespace

void set_title_seed(int seed) {
    seed_for_title = seed;
}

int title_seed() {
    return seed_for_title;
}

std::string run_title(int width, int height, int seed, std::uint64_t generation, double rate) {
    const std::string pace = rate == kFlatOut ? "max" : rate_text(rate) + "/s";
    return "ca32k " + std::to_string(width) + "×" + std::to_string(height) + " /R" +
           std::to_string(seed) + " · generation " + std::to_string(generation) + " · " + pace;
}

} // namespace ca32k
