// What the PC keyboard service's read function delivers for a key press: the one table of the
// PC's key rules (function keys with Shift, Ctrl and Alt, Alt with the digit row, Ctrl with the
// cursor block and with letters, Esc, Enter, Tab, Backspace), which the window, the terminal and
// the web page share. The device says which physical key went down (its PC set-1 scan code on a
// US keyboard; a terminal, which names no keys, the US key of the character), which modifiers
// were held, and which character the press typed, if any; the result is the 16-bit keystroke,
// or nothing when the read function discards that press.
#pragma once

#include <cstdint>
#include <optional>

namespace ca32k {

struct PcKeyPress {
    int scan_code = 0; // set-1 scan code of the key's US-layout position, 0 if none
    bool extended =
        false; // an extended key (E0 prefix): the cursor block, keypad Enter and /, right Ctrl
    bool keypad = false; // a key of the numeric keypad (its extended Enter and / included)
    bool shift = false;
    bool ctrl = false; // held as a combination, not used up by the layout to type a character
    bool alt = false;  // likewise (AltGr typing a character is not Alt)
    bool num_lock = false;
    // The character the press typed (Shift and Caps Lock applied), 0 if none. With Ctrl or Alt,
    // which type nothing, the character the key would type without them if the device knows it
    // (the layout's letter), else 0.
    char32_t character = 0;
};

// The keystroke for a press, or nullopt when the PC's read function drops it (Alt+Esc, F11,
// F12, modifier keys alone, keys that fit no code).
std::optional<std::uint16_t> pc_keystroke(const PcKeyPress& press);

} // namespace ca32k
