#include "platform/terminal/terminal_writer.h"

#include "platform/terminal/terminal_session.h"

#include <cerrno>

namespace ca32k {

void TerminalWriter::write_frame(std::string& frame, unsigned epoch) {
    if (frame.empty()) {
        return;
    }
    held_.swap(frame);
    frame.clear();
    sent_ = 0;
    epoch_ = epoch;
    send();
}

void TerminalWriter::write_control(std::string_view bytes) {
    controls_.append(bytes);
    send();
}

void TerminalWriter::resume() {
    send();
}

void TerminalWriter::discard() {
    held_.clear();
    sent_ = 0;
    controls_.clear();
}

void TerminalWriter::send() {
    while (!gone_) {
        if (!busy()) {
            if (controls_.empty()) {
                return;
            }
            held_.swap(controls_); // they belong to no screen: whatever the terminal shows now
            controls_.clear();
            sent_ = 0;
            epoch_ = terminal_session_epoch();
        }
        const ssize_t n =
            write_to_terminal_session(held_.data() + sent_, held_.size() - sent_, epoch_);
        if (n > 0) {
            const bool all = static_cast<std::size_t>(n) == held_.size() - sent_;
            sent_ += static_cast<std::size_t>(n);
            if (!all) {
                return; // the terminal took what fits: the rest once it has room again
            }
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            return;
        }
        if (n < 0 && errno == ESTALE) {
            held_.clear(); // for a screen the terminal no longer shows
            sent_ = 0;
            continue;
        }
        gone_ = true;
        discard();
    }
}

} // namespace ca32k
