// The pace of the generations: at the key poll after each sweep the program sleeps until the
// next generation is due, so that they come at a chosen rate. The wait happens only there,
// between two sweeps, never inside one, so it changes nothing the system computes; keystrokes,
// Pause and a close end it at once.
#pragma once

#include "platform/pc/device.h"

#include <optional>
#include <string>
#include <string_view>

namespace ca32k {

// Generations a second. kFlatOut runs the sweeps as fast as they go, with no wait at all.
constexpr double kFlatOut = 0;
constexpr double kDefaultRate = 60;
constexpr double kSlowestRate = 0.1;
constexpr double kFastestRate = 1'000'000;

// A pace as the user writes it: "max" (kFlatOut), or generations a second as a plain decimal
// number from 0.1 to 1000000 ("60", "2.5", ".5", "30."). No sign, exponent or blanks.
std::optional<double> parse_rate(std::string_view text);

// The line that reports a bad CA32K_RATE, without a line end.
std::string rate_error_line(std::string_view text);

// "60", "0.5", "max": a pace as the window's title shows it.
std::string rate_text(double rate);

class Pace {
  public:
    using Now = DeviceClock::time_point (*)();

    explicit Pace(double rate = kFlatOut, Now now = DeviceClock::now);

    double rate() const { return rate_; }

    // At the key poll after a sweep, once the device has been polled: sleeps in the device
    // until the next generation is due, one period after the last one was, or not at all when
    // the sweeps have fallen behind (no burst to catch up). A waiting keystroke, Pause, a close
    // or a stop request ends the wait at once, and the pace then counts afresh from that moment.
    void hold(Device& device);

    // The pace counts afresh from now: the next generation is due one period later.
    void restart();

  private:
    bool wait_is_over(const Device& device) const;

    double rate_;
    Now now_;
    DeviceClock::duration period_{};
    DeviceClock::time_point due_{};
};

// The pace the keyboard service holds every key poll with. Flat out until one is set; initgraph
// starts it afresh once the device is open.
Pace& current_pace();
void set_pace(double rate, Pace::Now now = DeviceClock::now);

// Sets the pace from CA32K_RATE (unset or empty: kDefaultRate). A bad value is reported on
// standard error in one line, and the result is false.
bool set_pace_from_environment();

} // namespace ca32k
