#include "platform/headless/headless_device.h"

#include "platform/pc/keyboard.h"
#include "platform/pc/sweep_count.h"

#include <thread>
#include <utility>

namespace ca32k {

namespace {

HeadlessScript script;

class HeadlessDevice final : public Device {
  public:
    HeadlessDevice() { deliver(0); }

    void poll() override {
        const std::uint64_t sweeps = sweeps_done();
        if (sweeps != delivered_for_) {
            deliver(sweeps);
            delivered_for_ = sweeps;
        }
    }

    // Nothing is typed here but the script at polls: a wait for a key would be for ever, which
    // reads as a close; a wait with a deadline (the pace) just sleeps.
    void wait_until(DeviceClock::time_point deadline) override {
        if (deadline == DeviceClock::time_point::max()) {
            closing_ = true;
            return;
        }
        std::this_thread::sleep_until(deadline);
    }

    bool close_requested() const override { return closing_; }

  private:
    // Puts in the keystrokes due once `sweeps` sweeps have completed.
    static void deliver(std::uint64_t sweeps) {
        const auto [first, last] = script.keys.equal_range(sweeps);
        for (auto it = first; it != last; ++it) {
            keyboard_push(it->second);
        }
    }

    bool closing_ = false;
    std::uint64_t delivered_for_ = 0; // the keystrokes due after this many sweeps are in
};

} // namespace

std::unique_ptr<Device> open_headless_device(const FrameView& screen, int& error) {
    (void)screen;
    error = 0;
    return std::make_unique<HeadlessDevice>();
}

void use_headless_device(HeadlessScript new_script) {
    script = std::move(new_script);
    set_device_opener(open_headless_device);
}

} // namespace ca32k
