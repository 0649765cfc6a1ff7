#include "platform/sdl/sdl_device.h"

#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "platform/screenshot.h"
#include "platform/sdl/screen_fit.h"
#include "platform/sdl/screensaver_window.h"
#include "platform/sdl/sdl_key_input.h"
#include "platform/sdl/sdl_video.h"
#include "platform/sdl/x11_window_check.h"

#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace ca32k {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kAssumedRefreshRate = 60; // when the display does not tell
// A blocking wait wakes this often, so that the quit event of a signal is taken promptly.
constexpr int kWaitSliceMilliseconds = 100;

void report_sdl_error(const char* what) {
    std::fprintf(stderr, "ca32k: %s: %s\n", what, SDL_GetError());
}

class SdlDevice final : public Device {
  public:
    SdlDevice(int width, int height) : width_(width), height_(height) {}
    SdlDevice(const SdlDevice&) = delete;
    SdlDevice& operator=(const SdlDevice&) = delete;
    ~SdlDevice() override;

    // grOk, or the error for initgraph. `screensaver_window` is 0 for a window of our own.
    int open(std::uint32_t screensaver_window);

    void poll() override;
    void wait_for_key() override;
    bool close_requested() const override { return closing_; }

  private:
    bool open_desktop_window();
    bool open_screensaver_window(std::uint32_t id);
    void take_events();
    void handle(const SDL_Event& event);
    void act_on_keys();
    void refresh(Clock::time_point now);
    void present();
    void measure_refresh_interval();
    void toggle_full_screen();

    const int width_;
    const int height_;
    bool video_started_ = false;
    bool screensaver_ = false;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;

    bool closing_ = false;
    bool pause_pressed_ = false;
    bool needs_present_ = false;
    Clock::duration refresh_interval_{};
    Clock::time_point last_refresh_{};

    SdlKeyInput keys_;
    std::vector<KeyOutcome> key_outcomes_;
};

SdlDevice::~SdlDevice() {
    if (texture_ != nullptr) {
        SDL_DestroyTexture(texture_);
    }
    if (renderer_ != nullptr) {
        SDL_DestroyRenderer(renderer_);
    }
    if (window_ != nullptr) {
        SDL_DestroyWindow(window_); // a screen saver's window is left to its owner
    }
    if (video_started_) {
        SDL_ShowCursor(SDL_ENABLE);
        stop_sdl_video();
    }
}

int SdlDevice::open(std::uint32_t screensaver_window) {
    screensaver_ = screensaver_window != 0;
    if (!start_sdl_video(screensaver_)) {
        report_sdl_error("no display");
        return grNotDetected;
    }
    video_started_ = true;
    const bool opened =
        screensaver_ ? open_screensaver_window(screensaver_window) : open_desktop_window();
    if (!opened) {
        return grInvalidMode;
    }
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB555, SDL_TEXTUREACCESS_STREAMING,
                                 width_, height_);
    if (texture_ == nullptr) {
        report_sdl_error("cannot make a texture of the screen's size");
        return grInvalidMode;
    }
    SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
    SDL_EventState(SDL_MOUSEMOTION, SDL_IGNORE);
    measure_refresh_interval();
    last_refresh_ = Clock::now() - refresh_interval_; // the first poll presents
    return grOk;
}

bool SdlDevice::open_desktop_window() {
    // Leaving full screen shows the largest whole multiple of the screen that fits, with room
    // for the window's title bar.
    int scale = 1;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0) {
        scale = whole_scale_within(usable.w, usable.h - usable.h / 16, width_, height_);
    }
    window_ = SDL_CreateWindow(
        "ca32k", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width_ * scale, height_ * scale,
        SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (window_ == nullptr) {
        report_sdl_error("cannot open a window");
        return false;
    }
    renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (renderer_ == nullptr) {
        report_sdl_error("cannot draw in the window");
        return false;
    }
    SDL_ShowCursor(SDL_DISABLE);
    return true;
}

// The GL renderer has been seen to draw nothing in such windows; the software one draws.
bool SdlDevice::open_screensaver_window(std::uint32_t id) {
    if (!x11_window_exists(id)) {
        std::fprintf(stderr, "ca32k: XSCREENSAVER_WINDOW: no window 0x%x on this display\n",
                     static_cast<unsigned>(id));
        return false;
    }
    window_ = SDL_CreateWindowFrom(reinterpret_cast<void*>(static_cast<std::uintptr_t>(id)));
    if (window_ == nullptr) {
        report_sdl_error("cannot use the screen saver's window");
        return false;
    }
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (renderer_ == nullptr) {
        report_sdl_error("cannot draw in the screen saver's window");
        return false;
    }
    return true;
}

void SdlDevice::measure_refresh_interval() {
    int rate = kAssumedRefreshRate;
    SDL_DisplayMode mode;
    const int display = SDL_GetWindowDisplayIndex(window_);
    if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0) {
        rate = mode.refresh_rate;
    }
    refresh_interval_ =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / rate));
}

// Most polls end at the clock: events are taken and the screen presented once per refresh.
void SdlDevice::poll() {
    const Clock::time_point now = Clock::now();
    if (now - last_refresh_ < refresh_interval_) {
        return;
    }
    take_events();
    refresh(now);
}

void SdlDevice::wait_for_key() {
    pause_pressed_ = false;
    take_events();
    refresh(Clock::now());
    while (keyboard_waiting() == 0 && !pause_pressed_ && !closing_) {
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, kWaitSliceMilliseconds) != 0) {
            handle(event);
            take_events();
        }
        if (needs_present_) {
            refresh(Clock::now());
        }
    }
}

void SdlDevice::take_events() {
    SDL_PumpEvents();
    SDL_Event event;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
        handle(event);
    }
    keys_.finish(key_outcomes_);
    act_on_keys();
}

void SdlDevice::handle(const SDL_Event& event) {
    switch (event.type) {
    case SDL_QUIT: // the last window closed, or SIGINT or SIGTERM
        closing_ = true;
        break;
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
            closing_ = true;
            break;
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            needs_present_ = true;
            break;
        case SDL_WINDOWEVENT_DISPLAY_CHANGED:
            measure_refresh_interval();
            break;
        default:
            break;
        }
        break;
    case SDL_KEYDOWN:
    case SDL_TEXTINPUT:
        keys_.handle(event, key_outcomes_);
        act_on_keys();
        break;
    default:
        break;
    }
}

void SdlDevice::act_on_keys() {
    for (const KeyOutcome& outcome : key_outcomes_) {
        switch (outcome.display_key) {
        case DisplayKey::kNone:
            keyboard_push(outcome.keystroke); // dropped when the buffer is full
            break;
        case DisplayKey::kPause:
            keyboard_pause_pressed();
            pause_pressed_ = true;
            break;
        case DisplayKey::kFullScreen:
            toggle_full_screen();
            break;
        case DisplayKey::kScreenshot:
            save_screenshot();
            break;
        }
    }
    key_outcomes_.clear();
}

void SdlDevice::toggle_full_screen() {
    if (screensaver_) {
        return;
    }
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
    if (SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
        report_sdl_error("cannot switch between full screen and window");
    }
    needs_present_ = true;
}

// A hidden or minimised window is not drawn. The screen saver's window is not ours to watch.
void SdlDevice::refresh(Clock::time_point now) {
    last_refresh_ = now;
    needs_present_ = false;
    const Uint32 unseen = SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED;
    if (!screensaver_ && (SDL_GetWindowFlags(window_) & unseen) != 0) {
        return;
    }
    present();
}

void SdlDevice::present() {
    SDL_UpdateTexture(texture_, nullptr, framebuffer_row(0),
                      static_cast<int>(kernel::kStride * sizeof(std::uint16_t)));
    int output_width = 0;
    int output_height = 0;
    SDL_GetRendererOutputSize(renderer_, &output_width, &output_height);
    const ScreenPlace place = fit_screen(output_width, output_height, width_, height_);
    const SDL_Rect target{place.x, place.y, place.width, place.height};
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, SDL_ALPHA_OPAQUE);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, &target);
    SDL_RenderPresent(renderer_);
}

} // namespace

std::unique_ptr<Device> open_sdl_device(int width, int height, int& error) {
    const ScreensaverWindow saver = screensaver_window();
    if (saver.given && !saver.valid) {
        std::fprintf(stderr, "ca32k: XSCREENSAVER_WINDOW=%s is not a window id\n",
                     std::getenv("XSCREENSAVER_WINDOW"));
        error = grInvalidMode;
        return nullptr;
    }
    auto device = std::make_unique<SdlDevice>(width, height);
    error = device->open(saver.id);
    if (error != grOk) {
        return nullptr;
    }
    return device;
}

} // namespace ca32k
