// A pseudo-terminal for a test: `master`, the terminal's side, which the test reads and writes,
// and `slave` (its path `name`), the side a program or the code under test is given. Both are
// opened with O_NOCTTY and the flags given (O_NONBLOCK, O_CLOEXEC) and closed with it; either
// is -1 where it could not be opened.
#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <string>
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

} // namespace ca32k::testing
