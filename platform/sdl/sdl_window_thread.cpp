#include "platform/sdl/sdl_window_thread.h"

#include "platform/kit/run_title.h"
#include "platform/kit/threaded_device.h"
#include "platform/pc/graphics.h"
#include "platform/pc/pace.h"
#include "platform/pc/program_name.h"
#include "platform/pc/run.h"
#include "platform/sdl/sdl_video.h"
#include "platform/sdl/x11_window_check.h"
#include "platform/sdl/x11_window_loss.h"
#include "platform/sdl/x11_window_size.h"

#include <cstdio>
#include <pthread.h>
#include <utility>

namespace ca32k {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kAssumedRefreshRate = 60; // when the display does not tell
// The thread's wait for events wakes this often, so that the quit event of a signal, which SDL
// makes only when its events are pumped, is taken promptly.
constexpr int kWaitSliceMilliseconds = 100;

void report_sdl_error(const char* what) {
    std::fprintf(stderr, "%s: %s: %s\n", program_name(), what, SDL_GetError());
}

} // namespace

SdlWindowThread::SdlWindowThread(int width, int height, DeviceHandover& handover)
    : width_(width), height_(height), seed_(current_run().seed), rate_(current_pace().rate()),
      handover_(handover) {}

SdlWindowThread::~SdlWindowThread() {
    end_device_thread(thread_, [this] {
        handover_.end_thread();
        wake();
    });
}

int SdlWindowThread::open(std::uint32_t screensaver_window) {
    std::promise<int> opened;
    std::future<int> answer = opened.get_future();
    thread_ = std::thread(&SdlWindowThread::run, this, screensaver_window, std::move(opened));
    const int error = answer.get();
    if (error != grOk) {
        thread_.join();
    }
    return error;
}

void SdlWindowThread::set_scale(const ScaleSetting& scale) {
    scale_ = scale;
    presenter_.set_scale(scale);
}

void SdlWindowThread::wake() {
    SDL_Event event{};
    event.type = SDL_USEREVENT;
    SDL_PushEvent(&event); // thread-safe, and ends the thread's wait for events
    x11_wake_.wake();      // where SDL's own wake-up goes to another program
}

void SdlWindowThread::run(std::uint32_t screensaver_window, std::promise<int> opened) {
    pthread_setname_np(pthread_self(), "ca32k-window"); // for top and /proc/PID/task
    const int error = open_window(screensaver_window);
    if (error != grOk) {
        close_window();
        opened.set_value(error);
        return;
    }
    opened.set_value(grOk);
    while (!handover_.thread_to_end()) {
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, kWaitSliceMilliseconds) != 0) {
            handle(event);
            while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
                handle(event);
            }
        }
        if (!lost_ && x11_window_lost()) {
            lost_ = true; // destroyed from outside: as if its close button had been pressed
            handover_.request_close();
        }
        keys_.finish(key_outcomes_);
        act_on_keys();
        if (handover_.take_frame(frame_, &frame_generation_)) {
            needs_present_ = true;
        }
        show();
        if (handover_.held() != titled_held_) {
            update_title();
        }
    }
    close_window();
}

int SdlWindowThread::open_window(std::uint32_t screensaver_window) {
    screensaver_ = screensaver_window != 0;
    std::string failure;
    if (!start_sdl_video(screensaver_, failure)) {
        std::fprintf(stderr, "%s: no display: %s\n", program_name(), failure.c_str());
        return grNotDetected;
    }
    video_started_ = true;
    const bool opened =
        screensaver_ ? open_screensaver_window(screensaver_window) : open_desktop_window();
    if (!opened) {
        return grInvalidMode;
    }
    SDL_EventState(SDL_MOUSEMOTION, SDL_IGNORE);
    if (screensaver_ && !x11_wake_.open(window_)) {
        return grInvalidMode; // named by open
    }
    watch_for_loss_of(window_);
    measure_refresh_interval();
    return grOk;
}

void SdlWindowThread::close_window() {
    x11_wake_.close();
    stop_watching_for_loss();
    presenter_.close();
    if (window_ != nullptr) {
        if (lost_) {
            forget_lost_x11_window(window_);
        }
        SDL_DestroyWindow(window_); // a screen saver's window is left to its owner
        window_ = nullptr;
    }
    if (video_started_) {
        SDL_ShowCursor(SDL_ENABLE);
        stop_sdl_video();
        video_started_ = false;
    }
}

bool SdlWindowThread::open_desktop_window() {
    // Leaving full screen shows the largest whole multiple of the screen that fits (this size
    // until the frame's is known, with room for a title bar). The window shows only once it has
    // its way of drawing: a GL renderer makes SDL replace the window it was given.
    int scale = 1;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0) {
        scale = window_scale(scale_, usable.w, usable.h, 0, usable.h / 16, width_, height_);
    }
    window_ = SDL_CreateWindow("ca32k", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               width_ * scale, height_ * scale,
                               SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_RESIZABLE |
                                   SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN);
    if (window_ == nullptr) {
        report_sdl_error("cannot open a window");
        return false;
    }
    if (!presenter_.open(window_, false, width_, height_, "the window")) {
        return false;
    }
    SDL_ShowWindow(window_);
    SDL_ShowCursor(SDL_DISABLE);
    return true;
}

bool SdlWindowThread::open_screensaver_window(std::uint32_t id) {
    if (!x11_window_exists(id)) {
        std::fprintf(stderr, "%s: XSCREENSAVER_WINDOW: no window 0x%x on this display\n",
                     program_name(), static_cast<unsigned>(id));
        return false;
    }
    window_ = SDL_CreateWindowFrom(reinterpret_cast<void*>(static_cast<std::uintptr_t>(id)));
    if (window_ == nullptr) {
        report_sdl_error("cannot use the screen saver's window");
        return false;
    }
    follow_size_of_given_window(window_);
    return presenter_.open(window_, true, width_, height_, "the screen saver's window");
}

void SdlWindowThread::measure_refresh_interval() {
    int rate = kAssumedRefreshRate;
    SDL_DisplayMode mode;
    const int display = SDL_GetWindowDisplayIndex(window_);
    if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0) {
        rate = mode.refresh_rate;
    }
    const auto interval =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / rate));
    refresh_interval_.store(interval.count(), std::memory_order_relaxed);
}

// A hidden or minimised window is not drawn. The screen saver's window is not ours to watch.
void SdlWindowThread::show() {
    const Uint32 unseen = SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED;
    const bool shown = screensaver_ || (SDL_GetWindowFlags(window_) & unseen) == 0;
    handover_.set_seen(shown);
    if (!shown || lost_ || !needs_present_ || frame_.empty()) {
        return;
    }
    needs_present_ = false;
    presenter_.present(frame_.view());
    if (frame_generation_ != presented_generation_) {
        presented_generation_ = frame_generation_;
        presented_.fetch_add(1, std::memory_order_relaxed);
    }
    update_title();
}

// Only a window of our own, and only where it has a title bar: not full screen. The generation
// is the one shown, and "paused" follows it while Pause holds the program.
void SdlWindowThread::update_title() {
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
    const bool held = handover_.held();
    if (screensaver_ || full || (frame_generation_ == titled_generation_ && held == titled_held_)) {
        return;
    }
    titled_generation_ = frame_generation_;
    titled_held_ = held;
    SDL_SetWindowTitle(window_,
                       run_title(width_, height_, seed_, frame_generation_, rate_, held).c_str());
}

void SdlWindowThread::handle(const SDL_Event& event) {
    switch (event.type) {
    case SDL_QUIT: // the last window closed, or SIGINT or SIGTERM
        handover_.request_close();
        break;
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
            handover_.request_close();
            break;
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            presenter_.redraw_all();
            needs_present_ = true;
            break;
        case SDL_WINDOWEVENT_MOVED:
            if (frame_unknown_) {
                fit_window_in_usable_area(); // the window manager has framed it by now
            }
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

// F11 is the window's own business; the rest goes to the sweep's thread, in order.
void SdlWindowThread::act_on_keys() {
    for (const KeyOutcome& outcome : key_outcomes_) {
        switch (outcome.display_key) {
        case DisplayKey::kFullScreen:
            toggle_full_screen();
            break;
        case DisplayKey::kNone:
            for_the_sweeps_.push_back({UserKey::Kind::keystroke, outcome.keystroke});
            break;
        case DisplayKey::kPause:
            for_the_sweeps_.push_back({UserKey::Kind::pause, 0});
            break;
        case DisplayKey::kScreenshot:
            for_the_sweeps_.push_back({UserKey::Kind::screenshot, 0});
            break;
        case DisplayKey::kRecipe:
            for_the_sweeps_.push_back({UserKey::Kind::recipe, 0});
            break;
        }
    }
    key_outcomes_.clear();
    handover_.post(for_the_sweeps_);
    for_the_sweeps_.clear();
}

void SdlWindowThread::toggle_full_screen() {
    if (screensaver_) {
        return;
    }
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
    if (SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
        report_sdl_error("cannot switch between full screen and window");
    } else if (full) {
        fit_window_in_usable_area();
    }
    needs_present_ = true;
}

// The largest whole multiple of the screen whose window, frame included, lies inside the
// display's usable area (without panels and docks), centred there.
void SdlWindowThread::fit_window_in_usable_area() {
    SDL_Rect usable;
    const int display = SDL_GetWindowDisplayIndex(window_);
    if (display < 0 || SDL_GetDisplayUsableBounds(display, &usable) != 0) {
        return;
    }
    int top = 0;
    int left = 0;
    int bottom = 0;
    int right = 0;
    const bool frame_known = SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) == 0 &&
                             top + left + bottom + right > 0;
    if (!frame_known) {
        top = usable.h / 16; // room for a title bar until the frame is known
    }
    frame_unknown_ = !frame_known;
    const int scale =
        window_scale(scale_, usable.w, usable.h, left + right, top + bottom, width_, height_);
    const int window_width = width_ * scale;
    const int window_height = height_ * scale;
    SDL_SetWindowSize(window_, window_width, window_height);
    SDL_SetWindowPosition(window_, usable.x + left + (usable.w - left - right - window_width) / 2,
                          usable.y + top + (usable.h - top - bottom - window_height) / 2);
}

} // namespace ca32k
