// A device in front of the one that shows the run (the headless device, or a display): at each
// key poll it hands the generation now on the screen to the tool, and it can pace the sweeps.
#pragma once

#include "platform/device.h"

#include <chrono>
#include <cstdint>
#include <functional>

namespace ca32k {

struct GenerationDeviceSettings {
    DeviceOpener shown_on = nullptr; // the device behind this one
    // Called at each key poll with the number of sweeps done, before the poll looks at the
    // keyboard. It may throw HeadlessRunStopped to end the run there.
    std::function<void(std::uint64_t generation)> at_generation;
    // Generations a second at most; 0 runs as fast as the sweep goes. The wait happens at the
    // key poll, between two sweeps, never inside one, and ends early when a key is waiting, the
    // program is paused or a close is requested.
    double rate = 0;
    // While paused, '.' steps one generation (the keyboard's step mode).
    bool step_key = false;
};

// Makes initgraph open the generation device in front of settings.shown_on.
void use_generation_device(GenerationDeviceSettings settings);

// The time spent inside the generation device's poll and wait since it was last opened: the
// tool's work, the pacing, pauses and the device behind it. The rest of a run is the system's.
std::chrono::nanoseconds generation_device_time();

} // namespace ca32k
