// What the PC keyboard service's read function delivers for a key press: the translation that
// every device with real key events (a window, a web page) shares. The device says which
// physical key went down (its PC set-1 scan code on a US keyboard), which modifiers were held,
// and which character the press typed, if any; the result is the 16-bit keystroke, or nothing
// when the read function discards that press.
#pragma once

#include <cstdint>
#include <optional>

namespace ca32k {

struct PcKeyPress {
    int scan_code = 0;   // set-1 scan code of the key's US-layout position, 0 if none
    bool grey = false;   // a grey (extended) key: the cursor block, not the keypad
    bool keypad = false; // a key of the numeric keypad
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
    bool num_lock = false;
    char32_t character =
        0; // the character the press typed (Shift and Caps Lock applied), 0 if none
};

// The keystroke for a press, or nullopt when the PC's read function drops it (Alt+Esc, F11,
// F12, modifier keys alone, keys that fit no code).
std::optional<std::uint16_t> pc_keystroke(const PcKeyPress& press);

} // namespace ca32k
