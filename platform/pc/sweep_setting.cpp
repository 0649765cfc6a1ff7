#include "platform/pc/sweep_setting.h"

#include "platform/pc/setting_words.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

namespace ca32k {

namespace {

bool reference_forced = false;

// Whether the setting forces the per-cell sweep.
constexpr SettingWord<bool> kSweepWords[] = {{"auto", false}, {"reference", true}};

} // namespace

bool read_sweep_setting() {
    std::string error;
    const std::optional<bool> reference =
        read_setting_word("CA32K_SWEEP", std::getenv("CA32K_SWEEP"), kSweepWords, error);
    if (!reference) {
        std::fprintf(stderr, "ca32k: %s\n", error.c_str());
        return false;
    }
    reference_forced = *reference;
    return true;
}

bool reference_sweep_forced() {
    return reference_forced;
}

void force_reference_sweep(bool forced) {
    reference_forced = forced;
}

} // namespace ca32k
