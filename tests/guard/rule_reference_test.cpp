// apply_rules against a reference written straight from the rule, channel by channel, on a
// large fixed set of neighbourhoods: sparse and dense ones, grey ones, values with bit 15 set,
// and colour limits below the highest colour.
#include "automaton/filter.h"
#include "automaton/rule.h"
#include "system/globals.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>

namespace ca32k {
namespace {

std::uint16_t reference_rule(const FILTER& filter, bool grey, std::int16_t limit) {
    int lit[3] = {0, 0, 0};
    for (int k = 0; k < 9; ++k) {
        if (k == kCentreCell) {
            continue;
        }
        const int colour = filter.pixel[k].color;
        lit[0] += ((colour >> 10) & 31) > 0 ? 1 : 0;
        lit[1] += ((colour >> 5) & 31) > 0 ? 1 : 0;
        lit[2] += (colour & 31) > 0 ? 1 : 0;
    }
    const int centre = filter.pixel[kCentreCell].color;
    int channel[3] = {(centre >> 10) & 31, (centre >> 5) & 31, centre & 31};
    for (int c = 0; c < 3; ++c) {
        channel[c] = lit[c] == 2 || lit[c] == 3 ? channel[c] + 1 : 0;
    }
    int result = 0;
    if (grey) {
        const int level = ((channel[0] + channel[1] + channel[2]) / 3) & 31;
        result = level * 1024 + level * 32 + level;
    } else {
        result = (channel[0] & 31) * 1024 + (channel[1] & 31) * 32 + (channel[2] & 31);
    }
    const auto value = static_cast<std::int16_t>(result);
    return static_cast<std::uint16_t>(value > limit ? limit : value);
}

// A colour of one of several kinds, so that every count of lit neighbours, every age and the
// wrap at 31 turn up often.
std::uint16_t random_colour(std::mt19937& random) {
    const auto bits = static_cast<std::uint16_t>(random());
    switch (random() % 5) {
    case 0: // any 16 bits, bit 15 included
        return bits;
    case 1: { // each channel dark half the time
        std::uint16_t colour = 0;
        for (int shift : {0, 5, 10}) {
            if (random() % 2 != 0) {
                colour |= static_cast<std::uint16_t>((bits >> shift & 31) << shift);
            }
        }
        return colour;
    }
    case 2: // grey, dark or lit in all channels together
        return static_cast<std::uint16_t>((bits & 31) * 0x0421);
    case 3: // old channels, about to wrap
        return static_cast<std::uint16_t>((bits & 0x0421) * 31 | (random() % 2) << 15);
    default:
        return 0;
    }
}

TEST(RuleReference, MatchesTheStraightforwardRuleOnManyNeighbourhoods) {
    std::mt19937 random(20240601);
    const std::int16_t limits[] = {32767, 255, 0x1234, 0, -1};
    reset_globals();
    int mismatches = 0;
    for (int trial = 0; trial < 400000 && mismatches < 10; ++trial) {
        FILTER filter{};
        for (PIXEL& pixel : filter.pixel) {
            pixel.x = static_cast<std::int16_t>(random());
            pixel.y = static_cast<std::int16_t>(random());
            pixel.islit = static_cast<signed char>(random());
            pixel.color = random_colour(random);
        }
        const bool grey = random() % 2 != 0;
        const std::int16_t limit = trial % 4 == 0 ? limits[random() % 5] : 32767;
        grayscale = grey ? 1 : 0;
        maxcolors = limit;
        const FILTER before = filter;
        apply_rules(&filter);
        const std::uint16_t expected = reference_rule(before, grey, limit);
        if (filter.pixel[kCentreCell].color != expected) {
            ++mismatches;
            ADD_FAILURE() << "trial " << trial << (grey ? " grey" : " colour") << " limit " << limit
                          << ": got " << filter.pixel[kCentreCell].color << ", expected "
                          << expected;
        }
        for (int k = 0; k < 9; ++k) {
            ASSERT_EQ(filter.pixel[k].x, before.pixel[k].x);
            ASSERT_EQ(filter.pixel[k].y, before.pixel[k].y);
            ASSERT_EQ(filter.pixel[k].islit, before.pixel[k].islit);
            if (k != kCentreCell) {
                ASSERT_EQ(filter.pixel[k].color, before.pixel[k].color);
            }
        }
    }
    reset_globals();
}

} // namespace
} // namespace ca32k
