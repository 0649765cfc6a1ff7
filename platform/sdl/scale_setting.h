// How the screen is scaled in the window: CA32K_SCALE=auto (the default: the largest whole
// scale where it fills at least three quarters of what fit fills, else fit), integer (the
// largest whole scale, pixel exact), fit (the largest scale that keeps its shape, each output
// pixel the source pixel it falls on) or a whole factor N. Also the size of the window that F11
// leaves full screen for.
#pragma once

#include "platform/sdl/screen_fit.h"

#include <optional>
#include <string>

namespace ca32k {

struct ScaleSetting {
    enum class Kind { automatic, integer, fit, factor };
    Kind kind = Kind::automatic;
    int factor = 1; // for Kind::factor

    bool operator==(const ScaleSetting&) const = default;
};

constexpr int kLargestScaleFactor = 64;

// The setting from CA32K_SCALE's value (null or empty: auto). nullopt, with `error`, for a
// value that is none of auto, integer, fit or a whole number from 1 to kLargestScaleFactor.
std::optional<ScaleSetting> parse_scale_setting(const char* value, std::string& error);

// Where a screen of width x height goes in an output of output_width x output_height, centred.
// auto: fill_screen's place. integer: fit_screen's. fit: as large as the output allows with the
// shape kept. N: N
// times the screen's size, or the largest whole scale that fits when N does not, or smaller with
// the shape kept when not even the screen's own size fits.
ScreenPlace place_screen(const ScaleSetting& setting, int output_width, int output_height,
                         int width, int height);

// The whole scale of the window that leaves full screen: the largest at which the window with
// its frame (frame_width and frame_height added) fits in the area, at most N for a factor
// setting; at least 1.
int window_scale(const ScaleSetting& setting, int area_width, int area_height, int frame_width,
                 int frame_height, int width, int height);

} // namespace ca32k
