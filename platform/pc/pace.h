// The pace of the generations: at the key poll after each sweep the program sleeps until the
// next generation is due, so that they come at a chosen rate. The wait happens only there,
// between two sweeps, never inside one, so it changes nothing the system computes; keystrokes,
// Pause and a close end it at once. The keyboard service waits (platform/pc/keyboard.h); the
// pace says until when.
#pragma once

#include "platform/pc/device.h"

#include <optional>
#include <string>
#include <string_view>

namespace ca32k {

// Generations a second. kFlatOut runs the sweeps as fast as they go, with no wait at all.
constexpr double kFlatOut = 0;
constexpr double kSlowestRate = 0.01;
constexpr double kFastestRate = 1'000'000;

// A pace as the user writes it, the one grammar of CA32K_RATE, the page's ?rate=, ca32k-render's
// --rate and the screen saver's --rate: "max" in any case (kFlatOut), or generations a second as
// a plain decimal number from 0.01 to 1000000 ("60", "2.5", ".5", "30.";
// platform/pc/plain_decimal.h).
std::optional<double> parse_rate(std::string_view text);

// "0.01 to 1000000": the range of the rates parse_rate takes, as the helps say it.
std::string rate_range_text();

// "60", "0.5", "max": a pace as the window's title shows it.
std::string rate_text(double rate);

class Pace {
  public:
    using Now = DeviceClock::time_point (*)();

    explicit Pace(double rate = kFlatOut, Now now = DeviceClock::now);

    double rate() const { return rate_; }
    // No wait at all, and no clock read.
    bool flat_out() const { return rate_ == kFlatOut; }
    DeviceClock::time_point now() const { return now_(); }

    // When the next generation is due.
    DeviceClock::time_point due() const { return due_; }

    // The wait at a key poll is over at `now`: it lasted until the generation was due, or
    // something ended it early (`cut_short`: a keystroke, Pause, a close or a stop). The next
    // generation is due one period after this one was, or one period after `now` when the wait
    // was cut short or the sweeps have fallen behind (no burst to catch up).
    void waited(DeviceClock::time_point now, bool cut_short);

    // The pace counts afresh from now: the next generation is due one period later.
    void restart();

  private:
    double rate_;
    Now now_;
    DeviceClock::duration period_{};
    DeviceClock::time_point due_{};
};

// The pace the keyboard service holds every key poll with. Flat out until a run sets one.
Pace& current_pace();

// By initgraph, from the run (platform/pc/run.h), once the device is open: this rate on this
// clock, or CA32K_RATE's (unset or empty: its default in platform/pc/settings.h) when `rate` is
// unset. A bad CA32K_RATE is reported on standard error in one line, and the result is false.
bool start_pace(std::optional<double> rate, Pace::Now now);

} // namespace ca32k
