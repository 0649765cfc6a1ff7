#include "platform/headless/headless_device.h"

#include "platform/pc/run.h"
#include "platform/pc/sweep_count.h"

#include <thread>
#include <utility>

namespace ca32k {

namespace {

class HeadlessDevice final : public Device {
  public:
    explicit HeadlessDevice(KeyScript script)
        : script_(std::move(script)), next_(script_.begin()) {}

    // Brings in every keystroke due by now, once.
    void poll(DeviceInput& input) override {
        const std::uint64_t sweeps = sweeps_done();
        for (; next_ != script_.end() && next_->first <= sweeps; ++next_) {
            input.keys.push_back({false, next_->second});
        }
    }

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
    const KeyScript script_;
    KeyScript::const_iterator next_; // the first keystroke not brought in yet
};

} // namespace

std::unique_ptr<Device> open_headless_device(const FrameView& screen, int& error) {
    (void)screen;
    error = 0;
    return std::make_unique<HeadlessDevice>(current_run().keys);
}

} // namespace ca32k
