#include "tools/generation_device.h"

#include "platform/keyboard.h"

#include <algorithm>
#include <thread>
#include <utility>

namespace ca32k {

namespace {

using Clock = std::chrono::steady_clock;

// How often the device behind is polled while the pace holds the run: it keeps presenting and
// taking keys meanwhile.
constexpr auto kPumpInterval = std::chrono::milliseconds(5);

GenerationDeviceSettings settings;
std::chrono::nanoseconds time_inside{0};

class GenerationDevice final : public Device {
  public:
    explicit GenerationDevice(std::unique_ptr<Device> shown_on)
        : shown_on_(std::move(shown_on)), next_release_(Clock::now()) {
        time_inside = std::chrono::nanoseconds{0};
        if (settings.step_key) {
            keyboard_set_step_mode(true);
        }
    }

    ~GenerationDevice() override { keyboard_set_step_mode(false); }

    void poll() override {
        const Clock::time_point entered = Clock::now();
        if (settings.at_generation) {
            settings.at_generation(key_polls());
        }
        if (settings.rate > 0) {
            poll_at_pace();
        } else {
            shown_on_->poll();
        }
        time_inside += Clock::now() - entered;
    }

    void wait_for_key() override {
        const Clock::time_point entered = Clock::now();
        shown_on_->wait_for_key();
        next_release_ = Clock::now(); // after a pause the pace counts from the release
        time_inside += next_release_ - entered;
    }

    bool close_requested() const override { return shown_on_->close_requested(); }

  private:
    bool wait_is_over() const {
        return keyboard_waiting() > 0 || keyboard_paused() || shown_on_->close_requested();
    }

    // Releases the next sweep one period after the last, or at once when the sweeps fall behind
    // (no bursts to catch up).
    void poll_at_pace() {
        const auto period = std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double>(1.0 / settings.rate));
        next_release_ = std::max(next_release_ + period, Clock::now());
        for (;;) {
            shown_on_->poll();
            const Clock::time_point now = Clock::now();
            if (now >= next_release_ || wait_is_over()) {
                break;
            }
            std::this_thread::sleep_for(
                std::min<Clock::duration>(next_release_ - now, kPumpInterval));
        }
        if (wait_is_over()) {
            next_release_ = Clock::now(); // a key starts the pace afresh
        }
    }

    std::unique_ptr<Device> shown_on_;
    Clock::time_point next_release_;
};

std::unique_ptr<Device> open_generation_device(int width, int height, int& error) {
    std::unique_ptr<Device> shown_on = settings.shown_on(width, height, error);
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

} // namespace ca32k
