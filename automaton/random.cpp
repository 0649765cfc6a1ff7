#include "automaton/random.h"

namespace ca32k {

namespace {
std::uint32_t random_state = 1; // drawing without seeding is the sequence of seed 1
}

void srand(int seed) {
    random_state = static_cast<std::uint16_t>(seed);
}

int rand() {
    random_state = random_state * 22695477u + 1u;
    return static_cast<int>((random_state >> 16) & 0x7FFF);
}

} // namespace ca32k
