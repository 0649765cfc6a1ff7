#include "platform/sdl/sdl_video.h"

#include "platform/sdl/sdl_device.h"
#include "platform/sdl/x11_display_answer.h"
#include "platform/sdl/x11_display_loss.h"
#include "platform/sdl/x11_window_loss.h"

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace ca32k {

namespace {

bool set(const char* variable) {
    const char* value = std::getenv(variable);
    return value != nullptr && *value != '\0';
}

// X servers answer in milliseconds, across a network within a second or two.
constexpr std::chrono::seconds kDisplayAnswerLimit{5};

// Whether SDL would connect to an X server DISPLAY names that takes the connection and does not
// answer; then `failure` says so.
bool x11_display_silent(std::string& failure) {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    const bool x11_tried = set("DISPLAY") && (driver == nullptr || *driver == '\0' ||
                                              std::string_view(driver) == "x11");
    if (!x11_tried || x11_display_answer(kDisplayAnswerLimit) != DisplayAnswer::silent) {
        return false;
    }
    failure = "the X server of DISPLAY=" + std::string(std::getenv("DISPLAY")) +
              " took the connection but did not answer within " +
              std::to_string(kDisplayAnswerLimit.count()) + " s";
    return true;
}

// Video for a desktop window: the driver named in SDL_VIDEODRIVER, else X11 or Wayland where
// their session is named. SDL on its own would go on to drivers that show nothing (offscreen,
// and with them a program no one can see or stop) or take over the console, and on its way
// some of them complain on standard error.
bool init_desktop_video() {
    if (set("SDL_VIDEODRIVER")) {
        return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    }
    const bool x11 = set("DISPLAY");
    const bool wayland = set("WAYLAND_DISPLAY");
    if (!x11 && !wayland) {
        SDL_SetError("DISPLAY and WAYLAND_DISPLAY are not set");
        return false;
    }
    if (x11) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
            return true;
        }
    }
    if (wayland) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "wayland");
        return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    }
    return false;
}

} // namespace

bool start_sdl_video(bool for_screensaver, std::string& failure) {
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0"); // a present must never wait inside a sweep
    // SDL would otherwise keep resetting the screen saver, which runs us as its display.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, for_screensaver ? "1" : "0");
    // A window's surface is drawn through X itself (shared memory): SDL would otherwise draw it
    // with GL where it takes GL to be fast, and GL draws nothing in a screen saver's window. The
    // presenter uses GL itself where that pays.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_APP_NAME, "ca32k");
    if (x11_display_silent(failure)) {
        if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) {
            SDL_Quit(); // frees the hints
        }
        return false;
    }
    take_x11_errors();
    if (!init_desktop_video()) {
        stop_taking_x11_errors();
        failure = SDL_GetError();
        if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) {
            SDL_Quit(); // frees what SDL keeps meanwhile (the hints, the error text)
        }
        return false;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver != nullptr && std::string_view(driver) == "x11") {
        end_process_when_display_lost();
    }
    return true;
}

void stop_sdl_video() {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    stop_ending_process_when_display_lost();
    stop_taking_x11_errors();
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) {
        SDL_Quit(); // frees what SDL keeps besides its subsystems
    }
}

bool sdl_display_present() {
    // Without a desktop session SDL is not started at all: the terminal serves better there.
    const bool chosen = set("SDL_VIDEODRIVER");
    if (!chosen && !set("DISPLAY") && !set("WAYLAND_DISPLAY")) {
        return false;
    }
    std::string failure;
    if (x11_display_silent(failure)) {
        std::fprintf(stderr, "ca32k: no window: %s\n", failure.c_str()); // why it took so long
        return false;
    }
    if (!start_sdl_video(false, failure)) {
        return false;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    const std::string_view name = driver != nullptr ? driver : "";
    const bool desktop = chosen || name == "x11" || name == "wayland";
    const bool present = desktop && SDL_GetNumVideoDisplays() > 0;
    stop_sdl_video();
    return present;
}

} // namespace ca32k
