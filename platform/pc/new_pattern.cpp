/*
 * Times the pattern on the screen against one interval and, when it runs out, types a keystroke
 * for the program. The start time is cleared when the interval is set or a keystroke is taken, and
 * the next key poll fills it in, so time is counted from a poll.
 */
#include "platform/pc/new_pattern.h"

#include "platform/pc/keyboard.h"
#include "platform/pc/plain_decimal.h"
#include "platform/pc/settings.h"

#include <chrono>

namespace ca32k {

namespace {

DeviceClock::duration interval{}; // zero: never
NewPatternClock clock_now = DeviceClock::now;
std::optional<DeviceClock::time_point> began; // at the first key poll of the pattern

} // namespace

std::optional<double> parse_new_pattern_minutes(std::string_view text) {
    return plain_decimal_within(text, 0, kLongestNewPatternMinutes);
}

void set_new_pattern_interval(double minutes, NewPatternClock now) {
    interval = std::chrono::duration_cast<DeviceClock::duration>(
        std::chrono::duration<double, std::ratio<60>>(minutes));
    // The cast drops fractions of a tick, so a tiny positive time could become zero, which means
    // off.
    if (minutes > 0 && interval == DeviceClock::duration::zero()) {
        interval = DeviceClock::duration(1); // however short, not never
    }
    clock_now = now;
    began.reset();
}

bool set_new_pattern_from_environment() {
    constexpr const Setting& kNewPattern = setting("CA32K_NEW_PATTERN");
    const std::string_view text = setting_text(kNewPattern);
    const std::optional<double> minutes = parse_new_pattern_minutes(text);
    if (!minutes) {
        report_setting_error(kNewPattern, text);
        return false;
    }
    set_new_pattern_interval(*minutes);
    return true;
}

void new_pattern_at_poll() {
    if (interval == DeviceClock::duration::zero()) {
        return;
    }
    const DeviceClock::time_point now = clock_now();
    if (!began) {
        began = now;
    } else if (now - *began >= interval && keyboard_waiting() == 0) {
        // The start time stays as it is until a keystroke is taken. If a hold discards this one,
        // the next poll pushes it again.
        keyboard_push(kNewPatternKeystroke);
    }
}

void new_pattern_begun() {
    began.reset();
}

} // namespace ca32k
