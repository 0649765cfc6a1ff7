#include "platform/sdl/sdl_video.h"

#include "platform/sdl/sdl_device.h"
#include "platform/sdl/x11_display_loss.h"
#include "platform/sdl/x11_window_loss.h"

#include <SDL.h>

#include <cstdlib>
#include <string_view>

namespace ca32k {

bool start_sdl_video(bool for_screensaver) {
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0"); // a present must never wait inside a sweep
    // SDL would otherwise keep resetting the screen saver, which runs us as its display.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, for_screensaver ? "1" : "0");
    if (for_screensaver) {
        // The software renderer must draw through X itself: SDL would otherwise draw the
        // window's surface with GL where GL is fast, and GL draws nothing in such windows.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    }
    SDL_SetHint(SDL_HINT_APP_NAME, "ca32k");
    take_x11_errors();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        stop_taking_x11_errors();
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

namespace {
bool set(const char* variable) {
    const char* value = std::getenv(variable);
    return value != nullptr && *value != '\0';
}
} // namespace

bool sdl_display_present() {
    // Without a desktop session SDL would still probe (and some of its drivers complain on
    // standard error), or start on the console's framebuffer: no display for a window, and
    // the terminal serves better there.
    const bool chosen = set("SDL_VIDEODRIVER");
    if (!chosen && !set("DISPLAY") && !set("WAYLAND_DISPLAY")) {
        return false;
    }
    if (!start_sdl_video(false)) {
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
