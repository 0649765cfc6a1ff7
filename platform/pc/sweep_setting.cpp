/*
 * Keeps one flag that either the environment or a direct call sets, the later one winning. A
 * successful read therefore replaces what force_reference_sweep set before it.
 */
#include "platform/pc/sweep_setting.h"

#include "platform/pc/settings.h"

#include <iterator>
#include <optional>

namespace ca32k {

namespace {

bool reference_forced = false;

constexpr const Setting& kSweep = setting("CA32K_SWEEP");
// Whether each of its words (auto, reference) forces the per-cell sweep.
constexpr bool kReferenceForced[] = {false, true};
static_assert(std::size(kReferenceForced) == word_count(kSweep));

} // namespace

bool read_sweep_setting() {
    const std::optional<bool> reference = read_setting_word_or_report(kSweep, kReferenceForced);
    if (!reference) {
        return false;
    }
    // The optional is dereferenced for its bool; testing the optional itself only tells whether
    // the word was known.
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
