// Mirrored plotting: a colour at a point and at its mirror images in the other three quarters.
#pragma once

namespace ca32k {

// Writes (x, y), (maxx - x, y), (x, maxy - y) and (maxx - x, maxy - y), in that order.
void plot4(int x, int y, int color);

} // namespace ca32k
