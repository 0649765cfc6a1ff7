#include "platform/pc/pace.h"

#include "platform/pc/plain_decimal.h"
#include "platform/pc/settings.h"

#include <algorithm>
#include <cstdio>

namespace ca32k {

namespace {

constexpr DeviceClock::duration kUnseenLateness = std::chrono::microseconds(1'000'000 / 60);

Pace pace;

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

} // namespace

std::optional<double> parse_rate(std::string_view text) {
    if (is_max(text)) {
        return kFlatOut;
    }
    return plain_decimal_within(text, kSlowestRate, kFastestRate);
}

std::string rate_range_text() {
    return rate_text(kSlowestRate) + " to " + rate_text(kFastestRate);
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
        constexpr const Setting& kRate = setting("CA32K_RATE");
        const std::string_view text = setting_text(kRate);
        rate = parse_rate(text);
        if (!rate) {
            report_setting_error(kRate, text);
            return false;
        }
    }
    pace = Pace(*rate, now);
    return true;
}

} // namespace ca32k
