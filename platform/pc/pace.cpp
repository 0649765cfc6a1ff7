#include "platform/pc/pace.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace ca32k {

namespace {

constexpr DeviceClock::duration kUnseenLateness = std::chrono::microseconds(1'000'000 / 60);

Pace pace;

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

bool is_max(std::string_view text) {
    if (text.size() != 3) {
        return false;
    }
    for (std::size_t i = 0; i < 3; ++i) {
        if ((text[i] | 0x20) != "max"[i]) {
            return false;
        }
    }
    return true;
}

// Digits with at most one point among or after them, one digit at least.
bool plain_decimal(std::string_view text) {
    bool digit = false;
    bool point = false;
    for (const char c : text) {
        if (is_digit(c)) {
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

std::optional<double> parse_rate(std::string_view text) {
    if (is_max(text)) {
        return kFlatOut;
    }
    if (!plain_decimal(text)) {
        return std::nullopt;
    }
    const std::string number(text);
    const double rate = std::strtod(number.c_str(), nullptr);
    if (rate < kSlowestRate || rate > kFastestRate) {
        return std::nullopt;
    }
    return rate;
}

std::string rate_error_line(std::string_view text) {
    return "ca32k: CA32K_RATE=" + std::string(text) +
           " is not a number of generations a second from 0.1 to 1000000, nor max";
}

std::string rate_text(double rate) {
    if (rate == kFlatOut) {
        return "max";
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.7g", rate);
    return text;
}

Pace::Pace(double rate, Now now) : rate_(rate), now_(now) {
    if (rate_ != kFlatOut) {
        period_ = std::chrono::duration_cast<DeviceClock::duration>(
            std::chrono::duration<double>(1.0 / rate_));
    }
    restart();
}

void Pace::restart() {
    if (rate_ != kFlatOut) {
        due_ = now_() + period_;
    }
}

void Pace::waited(DeviceClock::time_point now, bool cut_short) {
    // Sweeps a little late (the machine busy for a moment) catch up on the count, as long as
    // no one could see it: within a period, or a display refresh at the fastest paces. Later
    // than that (a slow sweep, a stall), the count starts afresh rather than letting a burst of
    // sweeps run without a wait.
    const bool afresh = cut_short || now - due_ > std::max(period_, kUnseenLateness);
    due_ = (afresh ? now : due_) + period_;
}

Pace& current_pace() {
    return pace;
}

bool start_pace(std::optional<double> rate, Pace::Now now) {
    if (!rate) {
        const char* setting = std::getenv("CA32K_RATE");
        if (setting != nullptr && *setting != '\0') {
            rate = parse_rate(setting);
            if (!rate) {
                std::fprintf(stderr, "%s\n", rate_error_line(setting).c_str());
                return false;
            }
        } else {
            rate = kDefaultRate;
        }
    }
    pace = Pace(*rate, now);
    return true;
}

} // namespace ca32k
