#include "platform/headless/headless_device.h"

#include "platform/kit/scripted_keys.h"
#include "platform/pc/run.h"
#include "platform/pc/sweep_count.h"

#include <thread>

namespace ca32k {

namespace {

class HeadlessDevice final : public Device {
  public:
    explicit HeadlessDevice(const KeyScript& script) : keys_(script) {}

    // Brings in every keystroke due by now, once.
    void poll(DeviceInput& input) override { keys_.bring_in(sweeps_done(), input); }

    // Nothing is typed here but the script at polls: a wait without a deadline would be for
    // ever, which reads as a close; a wait with one (the pace) just sleeps.
    void wait(DeviceClock::time_point deadline, DeviceInput& input) override {
        if (deadline == DeviceClock::time_point::max()) {
            input.close = true;
            return;
        }
        std::this_thread::sleep_until(deadline);
    }

  private:
    ScriptedKeys keys_;
};

} // namespace

std::unique_ptr<Device> open_headless_device(const FrameView& screen, int& error) {
    (void)screen;
    error = 0;
    return std::make_unique<HeadlessDevice>(current_run().keys);
}

} // namespace ca32k
