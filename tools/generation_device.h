// A device in front of the one that shows the run (the headless device, or a display): at each
// key poll it hands the generation now on the screen to the tool. The pace between the sweeps
// is the platform's (platform/pc/pace.h), as for the display program.
#pragma once

#include "platform/pc/device.h"

#include <chrono>
#include <cstdint>
#include <functional>

namespace ca32k {

struct GenerationDeviceSettings {
    DeviceOpener shown_on = nullptr; // the device behind this one
    // Called at each key poll with the number of sweeps done, before the poll looks at the
    // keyboard. It may request a stop (platform/pc/keyboard.h) to end the run there.
    std::function<void(std::uint64_t generation)> at_generation;
    // While paused, '.' steps one generation (the keyboard's step mode).
    bool step_key = false;
};

// Makes initgraph open the generation device in front of settings.shown_on.
void use_generation_device(GenerationDeviceSettings settings);

// The time spent inside the generation device's poll and waits since it was last opened: the
// tool's work, the pace, pauses and the device behind it. The rest of a run is the system's.
std::chrono::nanoseconds generation_device_time();

// When the generation device last began to close (restorecrtmode), before the device behind
// it: the end of the run, without the time a display takes to close.
std::chrono::steady_clock::time_point generation_device_closed();

} // namespace ca32k
