/*
 * Keeps one process-wide flag that forces the reference sweep, set from the environment or
 * directly by a caller; the later successful setting wins.
 */
#include "platform/sweep_setting.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace ca32k {

namespace {
bool reference_forced = false;
}

bool read_sweep_setting() {
    const char* setting = std::getenv("CA32K_SWEEP");
    // A string_view must not be made from a null pointer, so an unset variable becomes empty text.
    const std::string_view choice = setting != nullptr ? setting : "";
    if (choice.empty() || choice == "auto") {
        reference_forced = false;
        return true;
    }
    if (choice == "reference") {
        reference_forced = true;
        return true;
    }
    // The flag keeps its earlier value on this path.
    std::fprintf(stderr, "ca32k: CA32K_SWEEP=%s is not one of auto, reference\n", setting);
    return false;
}

bool reference_sweep_forced() {
    return reference_forced;
}

void force_reference_sweep(bool forced) {
    reference_forced = forced;
}

} // namespace ca32k
