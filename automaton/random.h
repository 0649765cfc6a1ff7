// The system's own random source: a 32-bit linear congruential generator. Its srand and rand
// live in this namespace and are not the C library's.
#pragma once

#include <cstdint>

namespace ca32k {

// The state becomes the seed's 16 bits read as unsigned: -1 gives 65535.
void srand(int seed);

// Advances the state to state * 22695477 + 1 and returns bits 30-16 of it (0-32767).
int rand();

} // namespace ca32k
