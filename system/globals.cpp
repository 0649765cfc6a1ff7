/*
 * Defines the shared settings with their starting values; reset_globals repeats those values, so a
 * changed or added setting must be altered in both places.
 */
#include "system/globals.h"

namespace ca32k {

std::int16_t grayscale = 0;
std::int16_t vmode = -1;
float windowscale = 0.0F;
std::int16_t maxcolors = 0;
std::int16_t maxx = 0;
std::int16_t maxy = 0;
std::int16_t GDriver = 0;
std::int16_t GMode = 0;
std::int16_t Errorcode = 0;

void reset_globals() {
    grayscale = 0;
    vmode = -1;
    windowscale = 0.0F;
    maxcolors = 0;
    maxx = 0;
    maxy = 0;
    GDriver = 0;
    GMode = 0;
    Errorcode = 0;
}

} // namespace ca32k
