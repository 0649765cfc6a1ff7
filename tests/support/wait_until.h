// Waiting on a condition in end-to-end tests: never a fixed sleep alone.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace ca32k::testing {

// Calls `condition` every 20 ms until it holds (true) or `limit` has passed (false); it is
// called at least once.
inline bool wait_until(const std::function<bool()>& condition,
                       std::chrono::milliseconds limit = std::chrono::seconds(15)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        if (condition()) {
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

} // namespace ca32k::testing
