// The headless device: the screen lives only in memory, keystrokes come from a script, and the
// run can be stopped after a given number of sweeps (key polls).
#pragma once

#include "platform/device.h"

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace ca32k {

struct HeadlessScript {
    // Keystrokes that enter the keyboard buffer once N sweeps have completed, before the poll
    // that follows sweep N looks at the buffer; those under 0 are waiting before the first sweep.
    std::multimap<std::uint64_t, std::uint16_t> keys;
    // Stop the run at the poll that follows this many sweeps (at least 1), before it looks at
    // the buffer.
    std::optional<std::uint64_t> stop_after_polls;
};

// Thrown from the key poll at which the script stops the run.
struct HeadlessRunStopped {
    std::uint64_t polls;
};

// Makes initgraph open the headless device with this script.
void use_headless_device(HeadlessScript script);

// The headless device's opener, for a device that runs in front of it; it follows the script
// last given to use_headless_device.
std::unique_ptr<Device> open_headless_device(int width, int height, int& error);

// Presents counted by the headless device since it was opened (for tests of the kernel).
std::uint64_t headless_presents();

} // namespace ca32k
