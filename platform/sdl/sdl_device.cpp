#include "platform/sdl/sdl_device.h"

#include "platform/kit/brightness.h"
#include "platform/kit/screenshot.h"
#include "platform/kit/threaded_device.h"
#include "platform/pc/graphics.h"
#include "platform/pc/program_name.h"
#include "platform/pc/settings.h"
#include "platform/sdl/scale_setting.h"
#include "platform/sdl/screensaver_window.h"
#include "platform/sdl/sdl_window_thread.h"

#include <cstdio>
#include <optional>
#include <string>

namespace ca32k {

namespace {

// The sweep's side of the window: a copy of the screen (read through the view the kernel gave
// it) goes to the window's thread once per display refresh, when the window is seen and has
// taken the last one. The screenshot's read of the screen stays on this thread.
class SdlDevice final : public ThreadedDevice {
  public:
    explicit SdlDevice(const FrameView& screen)
        : ThreadedDevice(screen), window_(screen.width, screen.height, handover()) {}

    // grOk, or the error for initgraph.
    int open(std::uint32_t screensaver_window, const ScaleSetting& scale,
             const ChannelLevels& levels) {
        window_.set_scale(scale);
        window_.set_levels(levels);
        const int error = window_.open(screensaver_window);
        next_refresh_ = DeviceClock::now(); // the first poll presents
        return error;
    }

    std::uint64_t generations_presented() const { return window_.generations_presented(); }

  private:
    bool frame_due(DeviceClock::time_point now) const override {
        return now >= next_refresh_ && handover().wants_frame();
    }
    DeviceClock::time_point unshown_due() const override { return next_refresh_; }
    void handed_over(DeviceClock::time_point now) override {
        next_refresh_ = now + window_.refresh_interval();
    }
    void wake_thread() override { window_.wake(); }
    void take_screenshot() override { save_screenshot(screen()); }

    SdlWindowThread window_; // ends before the handover it uses
    DeviceClock::time_point next_refresh_{};
};

} // namespace

std::unique_ptr<Device> open_sdl_device(const FrameView& screen, int& error) {
    const ScreensaverWindow saver = screensaver_window();
    if (saver.given && !saver.valid) {
        constexpr const Setting& kWindow = setting("XSCREENSAVER_WINDOW");
        report_setting_error(kWindow, setting_value(kWindow));
        error = grInvalidMode;
        return nullptr;
    }
    std::string message;
    const std::optional<ScaleSetting> scale =
        parse_scale_setting(setting_value(setting("CA32K_SCALE")), message);
    const std::optional<ChannelLevels> levels = scale ? brightness_setting(message) : std::nullopt;
    if (!levels) {
        std::fprintf(stderr, "%s: %s\n", program_name(), message.c_str());
        error = grError; // a bad setting, named above: no hardware is missing
        return nullptr;
    }
    auto device = std::make_unique<SdlDevice>(screen);
    error = device->open(saver.id, *scale, *levels);
    if (error != grOk) {
        return nullptr;
    }
    return device;
}

std::uint64_t sdl_frames_handed_over() {
    const auto* device = dynamic_cast<const SdlDevice*>(current_device());
    return device != nullptr ? device->frames_handed_over() : 0;
}

std::uint64_t sdl_generations_presented() {
    const auto* device = dynamic_cast<const SdlDevice*>(current_device());
    return device != nullptr ? device->generations_presented() : 0;
}

} // namespace ca32k
