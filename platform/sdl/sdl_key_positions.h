// Where an SDL key sits on the PC keyboard: its set-1 scan code on a US keyboard, and whether
// it is an extended key or one of the numeric keypad.
#pragma once

#include "platform/kit/pc_keyboard.h"

#include <SDL.h>

namespace ca32k {

// A press of the key with no modifiers and no character: scan code 0 for keys the PC keyboard
// has no code for.
PcKeyPress sdl_key_position(SDL_Scancode scancode);

} // namespace ca32k
