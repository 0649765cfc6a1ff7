// A browser key press as the PC keyboard saw it: KeyboardEvent.code names the physical key
// (its US-layout position), KeyboardEvent.key the character it typed or the key's name.
#pragma once

#include "platform/kit/pc_keyboard.h"

#include <string_view>

namespace ca32k {

struct WebKeyEvent {
    std::string_view code; // KeyboardEvent.code, e.g. "KeyA", "ArrowLeft", "Numpad8"
    std::string_view key;  // KeyboardEvent.key, e.g. "a", "A", "ArrowLeft", "Enter"
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
    bool num_lock = false;
    bool alt_graph = false; // AltGr held: with Ctrl and Alt on some systems, it types characters
    bool repeat = false;    // the key is held down and repeats
};

// The press for the PC keystroke table: the key's set-1 scan code and kind, the modifiers and
// the character. A press with Ctrl or Alt is a combination and carries only the letter the key
// is (the table takes any other key by its position); a character typed with AltGr is typed,
// not a combination.
PcKeyPress web_key_press(const WebKeyEvent& event);

// The one character that `key` holds (a key that types text), 0 for a key name such as
// "Enter" or "Shift" and for anything that is not one whole UTF-8 character.
char32_t web_key_character(std::string_view key);

// A key that only modifies others (Shift, Ctrl, Alt, the locks, ...): alone it types nothing.
bool web_modifier_key(std::string_view code);

} // namespace ca32k
