// The headless device: the screen lives only in memory and keystrokes come from a script.
#pragma once

#include "platform/pc/device.h"

#include <cstdint>
#include <map>

namespace ca32k {

struct HeadlessScript {
    // Keystrokes that enter the keyboard buffer once N sweeps have completed, before the poll
    // that follows sweep N looks at the buffer; those under 0 are waiting before the first sweep.
    std::multimap<std::uint64_t, std::uint16_t> keys;
};

// Makes initgraph open the headless device with this script.
void use_headless_device(HeadlessScript script);

// The headless device's opener, for a device that runs in front of it; it follows the script
// last given to use_headless_device.
std::unique_ptr<Device> open_headless_device(const FrameView& screen, int& error);

} // namespace ca32k
