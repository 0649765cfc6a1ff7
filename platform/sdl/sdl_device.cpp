#include "platform/sdl/sdl_device.h"

#include "platform/kit/screenshot.h"
#include "platform/kit/threaded_device.h"
#include "platform/pc/graphics.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/sweep_count.h"
#include "platform/sdl/scale_setting.h"
#include "platform/sdl/screensaver_window.h"
#include "platform/sdl/sdl_window_thread.h"
#include "platform/sdl/window_handover.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace ca32k {

namespace {

// The sweep's side of the window: a copy of the screen (read through the view the kernel gave
// it) goes to the window's thread once per display refresh, when the window is seen and has
// taken the last one. The screenshot's read of the screen stays on this thread.
class SdlDevice final : public ThreadedDevice {
  public:
    explicit SdlDevice(const FrameView& screen)
        : screen_(screen), window_(screen.width, screen.height, handover_) {}

    // grOk, or the error for initgraph.
    int open(std::uint32_t screensaver_window, const ScaleSetting& scale) {
        window_.set_scale(scale);
        const int error = window_.open(screensaver_window);
        next_refresh_ = DeviceClock::now(); // the first poll presents
        return error;
    }

    bool close_requested() const override { return handover_.close_requested(); }
    std::uint64_t frames_handed_over() const { return handover_.frames_staged(); }

  private:
    bool has_news() const override { return handover_.has_news(); }
    void take_news() override;
    void wait_for_news(DeviceClock::time_point deadline) override {
        handover_.wait_for_news(deadline);
    }
    bool frame_due(DeviceClock::time_point now) const override {
        return now >= next_refresh_ && handover_.wants_frame();
    }
    DeviceClock::time_point unshown_due() const override { return next_refresh_; }
    void stage(DeviceClock::time_point now) override;

    const FrameView screen_;
    WindowHandover handover_;
    SdlWindowThread window_; // after the handover it uses, so that it ends first
    DeviceClock::time_point next_refresh_{};
    std::vector<KeyOutcome> news_;
};

void SdlDevice::stage(DeviceClock::time_point now) {
    handover_.stage_frame(screen_, sweeps_done());
    window_.wake();
    next_refresh_ = now + window_.refresh_interval();
}

void SdlDevice::take_news() {
    handover_.take_news(news_);
    for (const KeyOutcome& outcome : news_) {
        switch (outcome.display_key) {
        case DisplayKey::kNone:
            keyboard_push(outcome.keystroke); // dropped when the buffer is full
            break;
        case DisplayKey::kPause:
            pause_pressed();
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
