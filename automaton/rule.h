// The channel rule: each of red, green and blue is its own Life-like population whose value is
// its age. Two or three lit neighbours in a channel keep it alive one step older (or bear it at
// age 1); any other count darkens it; age 31 wraps to 0.
#pragma once

#include "automaton/filter.h"

namespace ca32k {

// Computes the centre's new colour from the nine colours of `filter` into pixel[4].color.
void apply_rules(FILTER* filter);

} // namespace ca32k
