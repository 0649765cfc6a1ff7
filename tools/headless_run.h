// Runs the whole system in this process under the headless device and keeps the screen it
// ended with.
#pragma once

#include "platform/headless/headless_device.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ca32k {

struct HeadlessRun {
    std::vector<std::string> arguments; // the command line after the program name, e.g. "/V1"
    std::uint64_t generations = 100;    // stop once this many sweeps have completed in all
    std::multimap<std::uint64_t, std::uint16_t> keys; // keystrokes due after N sweeps
};

struct HeadlessResult {
    bool stopped = false; // the run reached its generations
    int exit_code = 0;    // when it ended on its own (Esc, a bad mode choice)
    std::uint64_t sweeps = 0;
    int width = 0;
    int height = 0;
    std::vector<std::uint16_t> pixels; // row by row from the top, each row from the left
};

HeadlessResult run_headless(const HeadlessRun& run);

} // namespace ca32k
