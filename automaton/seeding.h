// Seeding: paints the window, and through plot4 its mirror images, with random colours.
#pragma once

namespace ca32k {

// Row by row from (xs, ys) to (xc, yc) inclusive; three draws a cell in colour, one in grey.
void seed_screen(int xs, int ys, int xc, int yc);

} // namespace ca32k
