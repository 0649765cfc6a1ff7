// The keystrokes of a key script (platform/pc/run.h's KeyScript), brought in as the run reaches
// them: those due once N sweeps have completed at the first poll that sees N sweeps completed
// (those due at 0 at the look at the first pattern), each once. The headless device types a
// run's script so, and the page the script of its address (?keys=).
#pragma once

#include "platform/pc/device.h"
#include "platform/pc/run.h"

#include <cstdint>
#include <utility>

namespace ca32k {

class ScriptedKeys {
  public:
    explicit ScriptedKeys(KeyScript script = {})
        : script_(std::move(script)), next_(script_.begin()) {}
    ScriptedKeys(const ScriptedKeys&) = delete;
    ScriptedKeys& operator=(const ScriptedKeys&) = delete;

    // Appends every keystroke due by `sweeps` not brought in yet.
    void bring_in(std::uint64_t sweeps, DeviceInput& input) {
        for (; next_ != script_.end() && next_->first <= sweeps; ++next_) {
            input.keys.push_back({false, next_->second});
        }
    }

  private:
    const KeyScript script_;
    KeyScript::const_iterator next_; // the first keystroke not brought in yet
};

} // namespace ca32k
