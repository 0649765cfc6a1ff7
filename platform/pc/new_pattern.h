// A new pattern every so often (CA32K_NEW_PATTERN, in minutes): once that long has passed since
// the pattern on the screen began, the key poll finds the space bar's keystroke in the keyboard
// buffer, as if it had been pressed. The new pattern is the one that key brings, so the run is
// still one of keys taken after given sweeps. Off (the default), no clock is read for it.
#pragma once

#include "platform/pc/device.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace ca32k {

constexpr double kLongestNewPatternMinutes = 1440;     // a day
constexpr std::uint16_t kNewPatternKeystroke = 0x3920; // the space bar: scan code 0x39, ' '

// Minutes as the user writes them: a plain decimal from 0 (never) to 1440 ("5", "0.5", "30.";
// platform/pc/plain_decimal.h).
std::optional<double> parse_new_pattern_minutes(std::string_view text);

using NewPatternClock = DeviceClock::time_point (*)();

// A new pattern once `minutes` have passed since the one on the screen began (0: never),
// counted from the next key poll on.
void set_new_pattern_interval(double minutes, NewPatternClock now = DeviceClock::now);

// Sets the interval from CA32K_NEW_PATTERN (unset or empty: its default, never). A bad value is
// reported on standard error in one line, and the result is false.
bool set_new_pattern_from_environment();

// By the keyboard service, at every key poll: the space bar's keystroke is pushed once the time
// is up and no keystroke is waiting (one that is brings a new pattern itself).
void new_pattern_at_poll();

// By the keyboard service, when a keystroke is taken: a new pattern begins (or the run ends).
void new_pattern_begun();

} // namespace ca32k
