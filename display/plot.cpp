/*
 * Plots mirrored points through CheckedAccess, so off-screen coordinates are allowed.
 */
#include "display/plot.h"

#include "display/mirrored_plot.h"

namespace ca32k {

void plot4(int x, int y, int color) {
    plot4_through<CheckedAccess>(x, y, color);
}

} // namespace ca32k
