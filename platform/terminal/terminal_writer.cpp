#include "platform/terminal/terminal_writer.h"

#include "platform/terminal/terminal_session.h"

#include <cerrno>

namespace ca32k {

void TerminalWriter::write_frame(std::string& frame) {
    if (frame.empty()) {
        return;
    }
    held_.swap(frame);
    frame.clear();
    sent_ = 0;
    send();
}

void TerminalWriter::write_control(std::string_view bytes) {
    if (!busy()) {
        held_.clear();
        sent_ = 0;
    }
    held_.append(bytes);
    send();
}

void TerminalWriter::resume() {
    if (busy()) {
        send();
    }
}

void TerminalWriter::discard() {
    held_.clear();
    sent_ = 0;
}

void TerminalWriter::send() {
    while (busy() && !gone_) {
        const ssize_t n = write_to_terminal_session(held_.data() + sent_, held_.size() - sent_);
        if (n > 0) {
            sent_ += static_cast<std::size_t>(n);
            continue; // a terminal takes what fits; try the rest until it is full
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            return;
        }
        gone_ = true;
        discard();
    }
}

} // namespace ca32k
