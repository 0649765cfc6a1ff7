#include "platform/sdl/sdl_video.h"

#include "platform/sdl/sdl_device.h"

#include <SDL.h>

#include <cstdlib>
#include <string_view>

namespace ca32k {

bool start_sdl_video(bool for_screensaver) {
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0"); // a present must never wait inside a sweep
    // SDL would otherwise keep resetting the screen saver, which runs us as its display.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, for_screensaver ? "1" : "0");
    SDL_SetHint(SDL_HINT_APP_NAME, "ca32k");
    return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

void stop_sdl_video() {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) {
        SDL_Quit(); // frees what SDL keeps besides its subsystems
    }
}

bool sdl_display_present() {
    if (!start_sdl_video(false)) {
        return false;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    const std::string_view name = driver != nullptr ? driver : "";
    const char* chosen = std::getenv("SDL_VIDEODRIVER");
    // Without a desktop, SDL may still start on the console's framebuffer; that is no display
    // for a window, and the terminal serves better there.
    const bool desktop = name == "x11" || name == "wayland" || (chosen != nullptr && *chosen);
    const bool present = desktop && SDL_GetNumVideoDisplays() > 0;
    stop_sdl_video();
    return present;
}

} // namespace ca32k
