// SDL under its offscreen video driver, for tests that push events or open the device without
// a display.
#pragma once

#include <SDL.h>

#include <gtest/gtest.h>

#include <cstdlib>

namespace ca32k::testing {

// Chooses the offscreen driver for every SDL start in this test process, with the software
// renderer: GL would load Mesa, whose drivers leak when they are unloaded.
inline void use_offscreen_video() {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_RENDER_DRIVER", "software", 1);
    setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 1);
    unsetenv("XSCREENSAVER_WINDOW");
}

inline SDL_Event key_down(SDL_Scancode scancode, SDL_Keycode key, Uint16 mod = KMOD_NONE,
                          Uint8 repeat = 0) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    event.key.repeat = repeat;
    event.key.keysym.scancode = scancode;
    event.key.keysym.sym = key;
    event.key.keysym.mod = mod;
    return event;
}

inline SDL_Event text_input(const char* utf8) {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    SDL_strlcpy(event.text.text, utf8, sizeof event.text.text);
    return event;
}

inline void push(SDL_Event event) {
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
}

} // namespace ca32k::testing
