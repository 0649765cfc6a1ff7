/*
 * Keeps one start and one key record for the process, stamping each key with the current sweep
 * count. clear_run_record empties both, so it has to come before record_run_start, or the new
 * start is lost.
 */
#include "platform/pc/run_record.h"

#include "platform/pc/sweep_count.h"

namespace ca32k {

namespace {
std::optional<RunOptions> run_start;
KeyRecord record;
} // namespace

void KeyRecord::take(std::uint64_t sweeps, std::uint16_t keystroke) {
    if (keys_.size() < kMostKeys) {
        keys_.push_back({sweeps, keystroke});
    } else if (!first_unkept_) {
        // Set once, by key 32769; later ones only raise taken_, so complete_before compares
        // against the earliest gap.
        first_unkept_ = sweeps;
    }
    ++taken_;
}

void KeyRecord::clear() {
    keys_.clear();
    // clear() alone would keep the capacity a long run had grown.
    keys_.shrink_to_fit();
    first_unkept_.reset();
    taken_ = 0;
}

void record_run_start(const RunOptions& start) {
    run_start = start;
}

const std::optional<RunOptions>& recorded_run_start() {
    return run_start;
}

void record_taken_key(std::uint16_t keystroke) {
    record.take(sweeps_done(), keystroke);
}

void clear_run_record() {
    run_start.reset();
    record.clear();
}

const KeyRecord& taken_keys() {
    return record;
}

} // namespace ca32k
