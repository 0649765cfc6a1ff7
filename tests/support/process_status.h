// What /proc tells of a process of this machine, for tests that look at one from outside.
#pragma once

#include "support/read_file.h"

#include <cstdlib>
#include <sstream>
#include <string>
#include <sys/types.h>

namespace ca32k::testing {

// Its state in /proc/PID/stat: R running, S sleeping, T stopped, Z ended but not reaped, ...;
// '?' where there is no such process.
inline char process_state(pid_t pid) {
    const std::string stat = read_file("/proc/" + std::to_string(pid) + "/stat");
    const std::size_t end_of_name = stat.rfind(')'); // the name may hold any character
    return end_of_name == std::string::npos || end_of_name + 2 >= stat.size()
               ? '?'
               : stat[end_of_name + 2];
}

// Whether the signal is in one of its signal masks in /proc/PID/status: "SigBlk" (blocked on
// its main thread), "SigCgt" (caught by a handler of its own), ...; false where there is no
// such process.
inline bool in_signal_mask(pid_t pid, const std::string& mask, int signal_number) {
    std::istringstream status(read_file("/proc/" + std::to_string(pid) + "/status"));
    const std::string heading = mask + ":";
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with(heading)) {
            const unsigned long long bits =
                std::strtoull(line.c_str() + heading.size(), nullptr, 16);
            return ((bits >> (signal_number - 1)) & 1) != 0;
        }
    }
    return false;
}

} // namespace ca32k::testing
