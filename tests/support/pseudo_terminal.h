// A pseudo-terminal for a test: `master`, the terminal's side, which the test reads and writes,
// and `slave` (its path `name`), the side a program or the code under test is given. Both are
// opened with O_NOCTTY and the flags given (O_NONBLOCK, O_CLOEXEC) and closed with it; either
// is -1 where it could not be opened.
#pragma once

#include "support/wait_until.h"

#include <fcntl.h>
#include <functional>
#include <stdlib.h>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace ca32k::testing {

struct PseudoTerminal {
    explicit PseudoTerminal(int flags = 0) {
        master = posix_openpt(O_RDWR | O_NOCTTY | flags);
        if (master >= 0 && grantpt(master) == 0 && unlockpt(master) == 0) {
            name = ptsname(master);
            slave = open(name.c_str(), O_RDWR | O_NOCTTY | flags);
        }
    }
    ~PseudoTerminal() {
        if (slave >= 0) {
            close(slave);
        }
        if (master >= 0) {
            close(master);
        }
    }
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    int master = -1;
    int slave = -1;
    std::string name;
};

// Whatever was typed to the terminal `slave` and not read yet, complete lines or not. Line
// editing and echo are off for the moment; a mark is typed after it with `type` (which writes to
// the terminal's side), and everything is read up to the mark, so nothing on its way is missed.
// Then the modes are as they were. Without the mark in time, all that was read.
inline std::string unread_input(int slave, const std::function<void(const std::string&)>& type) {
    termios before{};
    tcgetattr(slave, &before);
    termios raw = before;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    tcsetattr(slave, TCSANOW, &raw);
    const std::string mark = "<end of input>";
    type(mark);
    std::string input;
    const bool whole = wait_until([&] {
        char bytes[4096];
        ssize_t n = 0;
        while ((n = read(slave, bytes, sizeof bytes)) > 0) {
            input.append(bytes, static_cast<std::size_t>(n));
        }
        return input.size() >= mark.size() &&
               input.compare(input.size() - mark.size(), mark.size(), mark) == 0;
    });
    tcsetattr(slave, TCSANOW, &before);
    return whole ? input.substr(0, input.size() - mark.size()) : input;
}

} // namespace ca32k::testing
