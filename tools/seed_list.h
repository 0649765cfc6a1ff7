// The seeds of --seed: one seed (-32768 to 65535, as /R takes it), or a batch of them, a list of
// seeds and ranges ("1-100", "-5--1", "1,4,9", "1-10,20-30"), each range from its smaller end.
#pragma once

#include <string>
#include <vector>

namespace ca32k {

constexpr long kLowestSeed = -32768;
constexpr long kHighestSeed = 65535;

struct SeedList {
    std::vector<long> seeds; // in the order given
    bool batch = false;      // given as a range or a list, however many seeds that makes
};

// Returns false with `error` naming what is wrong with `text`.
bool parse_seed_list(const std::string& text, SeedList& list, std::string& error);

// Whether `path` has exactly one %d (and no other %), which each seed's number replaces.
bool is_seed_pattern(const std::string& path);
std::string path_for_seed(const std::string& pattern, long seed);

} // namespace ca32k
