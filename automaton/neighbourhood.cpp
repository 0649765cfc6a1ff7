/*
 * Gives the header's nine-cell read template one ordinary, linkable function, bound to
 * CheckedAccess.
 */
#include "automaton/neighbourhood.h"

namespace ca32k {

void fill_filter(int x, int y, FILTER* filter) {
    fill_filter_through<CheckedAccess>(x, y, filter);
}

} // namespace ca32k
