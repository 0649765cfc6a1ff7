// What makes the screen on display again: how the run started (the mode, the seed, grey or not
// and the window factor, as the command line and the mode menu settled them) and every
// keystroke the system took, with the sweep count at which it took it. The generator is seeded
// once, so every key from the start counts; keys the keyboard dropped (the buffer full) or
// discarded (while paused) never reached the system and are not in it. The display's F9 and
// the end of the display program turn it into a ca32k-render command
// (platform/kit/run_recipe.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace ca32k {

// How a run started, as ca32k-render's options name it.
struct RunOptions {
    int mode = 1;        // the mode choice, 1 to 3
    int seed = 1;        // the random seed as the command line stored it (a 16-bit int)
    bool grey = false;   // started in grey (/G); the G keys flip it later
    float window = 0.0F; // the window factor as the run loop settled it (0 to below 1)
    bool operator==(const RunOptions&) const = default;
};

struct TakenKey {
    std::uint64_t sweeps = 0;    // sweeps completed when the system took it
    std::uint16_t keystroke = 0; // as bioskey(0) returned it
    bool operator==(const TakenKey&) const = default;
};

// The keys taken, in order, up to a bound: a command line names at most as many as one
// argument holds (Linux takes 128 KiB, and an entry "N:K," is at least four characters), so
// more could never be given back; past it the record only counts them.
class KeyRecord {
  public:
    static constexpr std::size_t kMostKeys = 32768;

    void take(std::uint64_t sweeps, std::uint16_t keystroke);
    void clear();

    const std::vector<TakenKey>& keys() const { return keys_; }
    // Every key taken before this sweep count is in keys().
    bool complete_before(std::uint64_t sweeps) const {
        return !first_unkept_ || *first_unkept_ >= sweeps;
    }
    std::uint64_t taken() const { return taken_; }

  private:
    std::vector<TakenKey> keys_;
    std::optional<std::uint64_t> first_unkept_; // the sweep count of the first key not kept
    std::uint64_t taken_ = 0;
};

// By the run loop, once the window factor is settled, before the first pattern.
void record_run_start(const RunOptions& start);
// The run under way's (or the last one's); nullopt before any run began.
const std::optional<RunOptions>& recorded_run_start();

// By the keyboard service, for each keystroke bioskey(0) takes from the buffer, and as
// graphics mode comes on (every run starts a record afresh).
void record_taken_key(std::uint16_t keystroke);
void clear_run_record();
const KeyRecord& taken_keys();

} // namespace ca32k
