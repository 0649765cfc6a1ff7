#include "platform/pc/new_pattern.h"

#include "platform/pc/keyboard.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace ca32k {

namespace {

DeviceClock::duration interval{}; // zero: never
NewPatternClock clock_now = DeviceClock::now;
std::optional<DeviceClock::time_point> began; // at the first key poll of the pattern

bool plain_decimal(std::string_view text) {
    bool digit = false;
    bool point = false;
    for (const char c : text) {
        if (c >= '0' && c <= '9') {
            digit = true;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    return digit;
}

} // namespace

std::optional<double> parse_new_pattern_minutes(std::string_view text) {
    if (!plain_decimal(text)) {
        return std::nullopt;
    }
    const double minutes = std::strtod(std::string(text).c_str(), nullptr);
    if (minutes > kLongestNewPatternMinutes) {
        return std::nullopt;
    }
    return minutes;
}

std::string new_pattern_error_line(std::string_view text) {
    return "ca32k: CA32K_NEW_PATTERN=" + std::string(text) +
           " is not a number of minutes from 0 (never) to 1440";
}

void set_new_pattern_interval(double minutes, NewPatternClock now) {
    interval = std::chrono::duration_cast<DeviceClock::duration>(
        std::chrono::duration<double, std::ratio<60>>(minutes));
    if (minutes > 0 && interval == DeviceClock::duration::zero()) {
        interval = DeviceClock::duration(1); // however short, not never
    }
    clock_now = now;
    began.reset();
}

bool set_new_pattern_from_environment() {
    const char* setting = std::getenv("CA32K_NEW_PATTERN");
    if (setting == nullptr || *setting == '\0') {
        set_new_pattern_interval(0);
        return true;
    }
    const std::optional<double> minutes = parse_new_pattern_minutes(setting);
    if (!minutes) {
        std::fprintf(stderr, "%s\n", new_pattern_error_line(setting).c_str());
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
        keyboard_push(kNewPatternKeystroke);
    }
}

void new_pattern_begun() {
    began.reset();
}

} // namespace ca32k
