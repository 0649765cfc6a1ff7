// Whether the X server that DISPLAY names answers at all. One that takes the connection and never
// answers would hold Xlib's connection, and with it the program's start, for ever; and SDL,
// whose handlers for SIGINT and SIGTERM are in place before it connects, would keep those
// signals from ending it. Asked before SDL starts, with a bounded wait.
#pragma once

#include <chrono>

namespace ca32k {

enum class DisplayAnswer {
    answered, // the server took the connection and set it up
    failed,   // no server, or it refused: SDL's own start tells why
    silent,   // no answer within the limit
};

// Connects on a thread of its own, which is left behind (blocked) when the server stays silent.
DisplayAnswer x11_display_answer(std::chrono::milliseconds limit);

} // namespace ca32k
