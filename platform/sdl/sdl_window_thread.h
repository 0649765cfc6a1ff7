// The window's own thread: everything SDL does (video start and stop, the window, its
// renderer, events, presenting) happens on it, so that presenting never holds up the sweeps.
// It shows the screens staged in the handover and posts keys and close requests back; the
// sweep's thread wakes it (wake) whenever it hands something over.
#pragma once

#include "platform/kit/device_handover.h"
#include "platform/kit/screen_copy.h"
#include "platform/sdl/scale_setting.h"
#include "platform/sdl/sdl_key_input.h"
#include "platform/sdl/sdl_presenter.h"
#include "platform/sdl/x11_wake.h"

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <future>
#include <thread>
#include <vector>

namespace ca32k {

class SdlWindowThread {
  public:
    SdlWindowThread(int width, int height, DeviceHandover& handover);
    SdlWindowThread(const SdlWindowThread&) = delete;
    SdlWindowThread& operator=(const SdlWindowThread&) = delete;
    // Closes the window, stops SDL's video and ends the thread. Never throws; on the window's
    // own thread (the process ending from there) it lets the thread go.
    ~SdlWindowThread();

    // Starts the thread and waits until it has the window: grOk, or the error for initgraph
    // (the thread has then ended). `screensaver_window` is 0 for a window of our own.
    int open(std::uint32_t screensaver_window);

    // How the screen is scaled in the window; before open.
    void set_scale(const ScaleSetting& scale);

    // Tells the thread something was handed over. From the sweep's thread, after open
    // succeeded.
    void wake();

    // Generations presented so far, each counted once (for tests).
    std::uint64_t generations_presented() const {
        return presented_.load(std::memory_order_relaxed);
    }

    std::chrono::steady_clock::duration refresh_interval() const {
        return std::chrono::steady_clock::duration(
            refresh_interval_.load(std::memory_order_relaxed));
    }

  private:
    void run(std::uint32_t screensaver_window, std::promise<int> opened);
    int open_window(std::uint32_t screensaver_window);
    bool open_desktop_window();
    bool open_screensaver_window(std::uint32_t id);
    void close_window();
    void show();
    void handle(const SDL_Event& event);
    void act_on_keys();
    void measure_refresh_interval();
    void toggle_full_screen();
    void fit_window_in_usable_area();
    void update_title();

    const int width_;
    const int height_;
    const int seed_;    // for the title
    const double rate_; // for the title
    DeviceHandover& handover_;
    std::thread thread_;
    std::atomic<std::chrono::steady_clock::rep> refresh_interval_{0};
    std::atomic<std::uint64_t> presented_{0};
    X11Wake x11_wake_; // for a screen saver's window, where SDL's own wake-up misses this thread

    // Only the window's thread touches these.
    bool video_started_ = false;
    bool screensaver_ = false;
    SDL_Window* window_ = nullptr;
    SdlPresenter presenter_;
    ScreenCopy frame_;
    std::uint64_t frame_generation_ = 0;
    std::uint64_t presented_generation_ = UINT64_MAX; // none yet
    std::uint64_t titled_generation_ = 0;
    bool titled_held_ = false;
    bool needs_present_ = false;
    bool lost_ = false; // the window was destroyed from outside
    ScaleSetting scale_;
    bool frame_unknown_ = false; // the window was fitted before its frame's size was known
    SdlKeyInput keys_;
    std::vector<KeyOutcome> key_outcomes_;
    std::vector<UserKey> for_the_sweeps_;
};

} // namespace ca32k
