// Where the screen goes in a window, centred, the rest black: pixel-exact at the largest whole
// scale that fits, or the largest scale that keeps its shape, or the first where it comes near
// the second.
#pragma once

namespace ca32k {

struct ScreenPlace {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool operator==(const ScreenPlace&) const = default;
};

// For a screen of width x height in an output of output_width x output_height pixels.
ScreenPlace fit_screen(int output_width, int output_height, int width, int height);

// The largest place of the screen's shape in the output, centred (a scale that need not be
// whole).
ScreenPlace fit_screen_shape(int output_width, int output_height, int width, int height);

// fit_screen's place when it is at least three quarters of fit_screen_shape's size (its width
// and height), else fit_screen_shape's: a whole multiple where it nearly fills what the shape
// can fill, so that on a wide screen it fills at least three quarters of the height.
ScreenPlace fill_screen(int output_width, int output_height, int width, int height);

// The largest whole scale at which the screen fits in the area, at least 1.
int whole_scale_within(int area_width, int area_height, int width, int height);

} // namespace ca32k
