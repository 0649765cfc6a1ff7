// The progress of a long render on standard error, when that is a terminal: generations done,
// the total, generations a second and the time left. It shows only once a run has taken about a
// second, so short runs stay silent.
#pragma once

#include <chrono>
#include <cstdint>

namespace ca32k {

class ProgressBar {
  public:
    // `enabled` false (--quiet, no known total, standard error not a terminal) draws nothing.
    ProgressBar(std::uint64_t total, bool enabled);
    ~ProgressBar();

    void update(std::uint64_t done); // redraws at most ten times a second
    void hide();                     // erases the bar until the next update, for a message
    void finish();                   // erases the bar

  private:
    using Clock = std::chrono::steady_clock;
    void draw(std::uint64_t done, Clock::time_point now);

    std::uint64_t total_;
    bool enabled_;
    bool shown_ = false;
    Clock::time_point start_;
    Clock::time_point last_draw_;
};

// Standard error is a terminal.
bool progress_possible();

// A batch's child tells its parent how far it has come: the generations done, 8 bytes in the
// machine's order a report, at most ten reports a second, on a non-blocking pipe (a report
// that does not fit is dropped). fd -1: nothing is reported.
class ProgressReport {
  public:
    explicit ProgressReport(int fd);
    void update(std::uint64_t done);

  private:
    int fd_;
    std::chrono::steady_clock::time_point last_{};
};

} // namespace ca32k
