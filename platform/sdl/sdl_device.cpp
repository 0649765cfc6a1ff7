#include "platform/sdl/sdl_device.h"

#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "platform/screenshot.h"
#include "platform/sdl/scale_setting.h"
#include "platform/sdl/screensaver_window.h"
#include "platform/sdl/sdl_window_thread.h"
#include "platform/sdl/window_handover.h"
#include "platform/sweep_count.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace ca32k {

namespace {

using Clock = std::chrono::steady_clock;

// The sweep's side of the window: at a poll it hands the window's thread a copy of the screen
// (read through the view the kernel gave it) once per display refresh, and moves what came back
// into the keyboard buffer. While the program waits, a generation that no poll handed over goes
// over once the refresh has passed, so a paced run shows each generation once. The keyboard
// buffer and the screenshot's read of the screen stay on this thread.
class SdlDevice final : public Device {
  public:
    explicit SdlDevice(const FrameView& screen)
        : screen_(screen), window_(screen.width, screen.height, handover_) {}

    // grOk, or the error for initgraph.
    int open(std::uint32_t screensaver_window, const ScaleSetting& scale) {
        window_.set_scale(scale);
        const int error = window_.open(screensaver_window);
        next_refresh_ = Clock::now(); // the first poll presents
        return error;
    }

    void poll() override;
    void wait_until(DeviceClock::time_point deadline) override;
    bool close_requested() const override { return handover_.close_requested(); }
    std::uint64_t frames_handed_over() const { return handover_.frames_staged(); }

  private:
    void stage(Clock::time_point now);
    void take_news();

    const FrameView screen_;
    WindowHandover handover_;
    SdlWindowThread window_; // after the handover it uses, so that it ends first
    Clock::time_point next_refresh_{};
    bool unshown_ = false; // the screen holds a generation not handed over
    bool pause_pressed_ = false;
    std::vector<KeyOutcome> news_;
};

// Most polls end at an atomic load and the clock.
void SdlDevice::poll() {
    if (handover_.has_news()) {
        take_news();
    }
    const Clock::time_point now = Clock::now();
    if (now >= next_refresh_ && handover_.wants_frame()) {
        stage(now);
    } else {
        unshown_ = true;
    }
}

void SdlDevice::wait_until(DeviceClock::time_point deadline) {
    pause_pressed_ = false;
    for (;;) {
        take_news();
        if (keyboard_waiting() > 0 || pause_pressed_ || close_requested()) {
            return;
        }
        const Clock::time_point now = Clock::now();
        if (unshown_ && now >= next_refresh_) {
            stage(now);
        }
        if (now >= deadline) {
            return;
        }
        handover_.wait_for_news(unshown_ ? std::min(deadline, next_refresh_) : deadline);
    }
}

void SdlDevice::stage(Clock::time_point now) {
    handover_.stage_frame(screen_, sweeps_done());
    window_.wake();
    next_refresh_ = now + window_.refresh_interval();
    unshown_ = false;
}

void SdlDevice::take_news() {
    handover_.take_news(news_);
    for (const KeyOutcome& outcome : news_) {
        switch (outcome.display_key) {
        case DisplayKey::kNone:
            keyboard_push(outcome.keystroke); // dropped when the buffer is full
            break;
        case DisplayKey::kPause:
            keyboard_pause_pressed();
            pause_pressed_ = true;
            break;
        case DisplayKey::kScreenshot:
            save_screenshot(screen_);
            break;
        case DisplayKey::kFullScreen: // the window's thread keeps this one
            break;
        }
    }
    news_.clear();
}

} // namespace

std::unique_ptr<Device> open_sdl_device(const FrameView& screen, int& error) {
    const ScreensaverWindow saver = screensaver_window();
    if (saver.given && !saver.valid) {
        std::fprintf(stderr, "ca32k: XSCREENSAVER_WINDOW=%s is not a window id\n",
                     std::getenv("XSCREENSAVER_WINDOW"));
        error = grInvalidMode;
        return nullptr;
    }
    std::string message;
    const std::optional<ScaleSetting> scale =
        parse_scale_setting(std::getenv("CA32K_SCALE"), message);
    if (!scale) {
        std::fprintf(stderr, "ca32k: %s\n", message.c_str());
        error = grError; // a bad setting, named above: no hardware is missing
        return nullptr;
    }
    auto device = std::make_unique<SdlDevice>(screen);
    error = device->open(saver.id, *scale);
    if (error != grOk) {
        return nullptr;
    }
    return device;
}

std::uint64_t sdl_frames_handed_over() {
    const auto* device = dynamic_cast<const SdlDevice*>(current_device());
    return device != nullptr ? device->frames_handed_over() : 0;
}

} // namespace ca32k
