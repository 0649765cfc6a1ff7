/*
 * Draws a one-line progress bar on standard error and, for a child run, sends bare counts down a
 * pipe instead. ProgressBar::update drops calls that come too early in the run or too soon after
 * the last drawing, and draw rebuilds the whole line from the average rate since construction.
 * shown_ records whether a line is standing, so hide writes nothing when there is none.
 */
#include "tools/progress_bar.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/ioctl.h>
#include <unistd.h>

namespace ca32k {

namespace {

constexpr auto kQuietStart = std::chrono::seconds(1);
constexpr auto kRedrawInterval = std::chrono::milliseconds(100);

int terminal_columns() {
    winsize size = {};
    if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) {
        return size.ws_col;
    }
    return 80;
}

std::string clock_text(double seconds) {
    // Rounded before it is split, so 59.6 becomes "1:00" and not "0:60"; 3725 gives "1:02:05".
    const long long whole = std::llround(seconds);
    char text[32];
    if (whole >= 3600) {
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", whole / 3600, whole / 60 % 60,
                      whole % 60);
    } else {
        std::snprintf(text, sizeof text, "%lld:%02lld", whole / 60, whole % 60);
    }
    return text;
}

} // namespace

bool progress_possible() {
    return isatty(STDERR_FILENO) != 0;
}

// A total of 0 disables the bar, which keeps draw from dividing by zero.
ProgressBar::ProgressBar(std::uint64_t total, bool enabled)
    : total_(total), enabled_(enabled && total > 0), start_(Clock::now()) {}

ProgressBar::~ProgressBar() {
    finish();
}

void ProgressBar::update(std::uint64_t done) {
    if (!enabled_) {
        return;
    }
    const Clock::time_point now = Clock::now();
    if (now - start_ < kQuietStart || now - last_draw_ < kRedrawInterval) {
        return;
    }
    // Capped because total_ - done is unsigned in draw and would wrap around to a huge time left.
    draw(std::min(done, total_), now);
}

void ProgressBar::draw(std::uint64_t done, Clock::time_point now) {
    const double seconds = std::chrono::duration<double>(now - start_).count();
    // 300 of 1200 generations in 10 s make 30/s, and the other 900 then show as "0:30".
    const double rate = seconds > 0 ? static_cast<double>(done) / seconds : 0;
    const std::string left =
        rate > 0 ? clock_text(static_cast<double>(total_ - done) / rate) : std::string("--:--");
    char figures[128];
    std::snprintf(figures, sizeof figures, " %llu/%llu generations, %.0f/s, %s left",
                  static_cast<unsigned long long>(done), static_cast<unsigned long long>(total_),
                  rate, left.c_str());
    // The 3 covers the two brackets and one free column, so the line does not wrap: 80 columns and
    // 40 characters of figures leave a bar of 37. A narrow terminal gets the figures alone.
    const int bar_width =
        std::clamp(terminal_columns() - static_cast<int>(std::strlen(figures)) - 3, 0, 50);
    const int filled = static_cast<int>(static_cast<double>(bar_width) * static_cast<double>(done) /
                                        static_cast<double>(total_));
    std::string line = "\r";
    if (bar_width > 0) {
        line.append(1, '[').append(filled, '#').append(bar_width - filled, '.').append(1, ']');
    }
    // The escape sequence erases to the end of the line, where a longer earlier line would leave
    // its tail.
    line.append(figures).append("\033[K");
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
    shown_ = true;
    last_draw_ = now;
}

void ProgressBar::hide() {
    if (shown_) {
        std::fputs("\r\033[K", stderr);
        std::fflush(stderr);
        shown_ = false;
    }
}

void ProgressBar::finish() {
    hide();
    // Unlike hide, this is for good: later updates return at once.
    enabled_ = false;
}

ProgressReport::ProgressReport(int fd) : fd_(fd) {
    if (fd_ >= 0) {
        fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) | O_NONBLOCK);
    }
}

void ProgressReport::update(std::uint64_t done) {
    const auto now = std::chrono::steady_clock::now();
    if (fd_ < 0 || now - last_ < kRedrawInterval) {
        return;
    }
    // Set before the write, so a report the full pipe refuses also waits out the interval.
    last_ = now;
    [[maybe_unused]] const ssize_t written = write(fd_, &done, sizeof done); // atomic: < PIPE_BUF
}

} // namespace ca32k
