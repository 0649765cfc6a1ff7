/*
 * Chooses between the SDL window and the terminal, by CA32K_DEVICE or else by what is present, and
 * opens the chosen one. The build switches stay inside four small helpers, so the choice itself
 * reads the same in every build. When nothing can be chosen the result is null and error holds the
 * reason.
 */
#include "platform/device_select.h"

#include "platform/graphics.h"
#include "platform/pace.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

#ifdef CA32K_WITH_SDL
#include "platform/sdl/sdl_device.h"
#endif
#ifdef CA32K_WITH_TERMINAL
#include "platform/terminal/terminal_device.h"
#endif

namespace ca32k {

namespace {

std::unique_ptr<Device> open_sdl(const FrameView& screen, int& error) {
#ifdef CA32K_WITH_SDL
    return open_sdl_device(screen, error);
#else
    (void)screen;
    // Reached only when CA32K_DEVICE names sdl, because without SDL display_present is false and
    // auto passes this device by.
    std::fputs("ca32k: this build has no window device (built without SDL)\n", stderr);
    error = grNotDetected;
    return nullptr;
#endif
}

std::unique_ptr<Device> open_terminal(const FrameView& screen, int& error) {
#ifdef CA32K_WITH_TERMINAL
    return open_terminal_device(screen, error);
#else
    (void)screen;
    std::fputs("ca32k: this build has no terminal device (built with CA32K_WITH_TERMINAL=OFF)\n",
               stderr);
    error = grNotDetected;
    return nullptr;
#endif
}

bool display_present() {
#ifdef CA32K_WITH_SDL
    return sdl_display_present();
#else
    return false;
#endif
}

bool terminal_present() {
#ifdef CA32K_WITH_TERMINAL
    return terminal_device_possible();
#else
    return false;
#endif
}

} // namespace

std::unique_ptr<Device> open_display_device(const FrameView& screen, int& error) {
    const char* setting = std::getenv("CA32K_DEVICE");
    // An unset variable becomes auto here, so setting is not null where the message below prints
    // it.
    const std::string_view choice = setting != nullptr ? setting : "auto";
    if (choice == "sdl") {
        return open_sdl(screen, error);
    }
    if (choice == "terminal") {
        return open_terminal(screen, error);
    }
    if (choice != "auto" && !choice.empty()) {
        std::fprintf(stderr, "ca32k: CA32K_DEVICE=%s is not one of auto, sdl, terminal\n", setting);
        error = grError;
        return nullptr;
    }
    // The window comes first. If opening it fails, that failure is returned and the terminal is
    // not tried.
    if (display_present()) {
        return open_sdl(screen, error);
    }
    if (terminal_present()) {
        return open_terminal(screen, error);
    }
    error = grNotDetected;
    return nullptr;
}

std::unique_ptr<Device> open_paced_display_device(const FrameView& screen, int& error) {
    // The pace is settled first, so a refused setting ends the call before any device is opened.
    if (!set_pace_from_environment()) {
        error = grError;
        return nullptr;
    }
    return open_display_device(screen, error);
}

} // namespace ca32k
