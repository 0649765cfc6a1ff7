/*
 * Puts a tool's callback in front of another Device and adds up the time spent inside its polls
 * and waits. use_generation_device stores the settings and registers the opener, which opens the
 * device behind first and hands it over to the wrapper that then owns it. The settings, the time
 * total and the closing time are kept outside the object, so they can still be read once the
 * device is gone.
 */
#include "tools/generation_device.h"

#include "platform/pc/keyboard.h"
#include "platform/pc/sweep_count.h"

#include <utility>

namespace ca32k {

namespace {

using Clock = std::chrono::steady_clock;

GenerationDeviceSettings settings;
std::chrono::nanoseconds time_inside{0};
Clock::time_point closing_began{};

class GenerationDevice final : public Device {
  public:
    explicit GenerationDevice(std::unique_ptr<Device> shown_on) : shown_on_(std::move(shown_on)) {
        time_inside = std::chrono::nanoseconds{0};
        if (settings.step_key) {
            keyboard_set_step_mode(true);
        }
    }

    ~GenerationDevice() override {
        // Taken first, because shown_on_ is destroyed only after this body has run.
        closing_began = Clock::now();
        keyboard_set_step_mode(false);
    }

    void poll() override {
        const Clock::time_point entered = Clock::now();
        if (settings.at_generation) {
            settings.at_generation(sweeps_done());
        }
        shown_on_->poll();
        time_inside += Clock::now() - entered;
    }

    void wait_until(DeviceClock::time_point deadline) override {
        const Clock::time_point entered = Clock::now();
        shown_on_->wait_until(deadline);
        time_inside += Clock::now() - entered;
    }

    bool close_requested() const override { return shown_on_->close_requested(); }

  private:
    std::unique_ptr<Device> shown_on_;
};

std::unique_ptr<Device> open_generation_device(const FrameView& screen, int& error) {
    std::unique_ptr<Device> shown_on = settings.shown_on(screen, error);
    // The error stays as the inner opener set it, and without a new wrapper time_inside keeps its
    // old total.
    if (shown_on == nullptr) {
        return nullptr;
    }
    return std::make_unique<GenerationDevice>(std::move(shown_on));
}

} // namespace

void use_generation_device(GenerationDeviceSettings new_settings) {
    settings = std::move(new_settings);
    set_device_opener(open_generation_device);
}

std::chrono::nanoseconds generation_device_time() {
    return time_inside;
}

std::chrono::steady_clock::time_point generation_device_closed() {
    return closing_began;
}

} // namespace ca32k
