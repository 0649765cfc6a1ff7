// The PC keystrokes for keys as a terminal names them: a named key (cursor block, function
// keys) or a character, each with the modifiers held, put to the PC's key table
// (platform/kit/pc_keyboard.h) as the key on a US keyboard that the terminal names. The codes
// are those the PC keyboard service's read function delivers; nullopt where that function drops
// the press.
#pragma once

#include <cstdint>
#include <optional>

namespace ca32k {

struct KeyModifiers {
    bool shift = false;
    bool alt = false;
    bool ctrl = false;
};

// Modifiers from the number xterm and the kitty protocol send: 1 + (1 Shift, 2 Alt, 4 Ctrl,
// higher bits for Super, Meta and the lock keys, which have no PC meaning and are ignored).
KeyModifiers modifiers_from_parameter(unsigned parameter);

enum class NamedKey : std::uint8_t {
    up,
    down,
    left,
    right,
    home,
    end,
    page_up,
    page_down,
    insert,
    del,
    f1, // f1 to f12 follow in order
    f2,
    f3,
    f4,
    f5,
    f6,
    f7,
    f8,
    f9,
    f10,
    f11,
    f12,
};

// The cursor block is taken as the extended keys (a terminal does not tell them from the
// keypad's), which ignore Shift. F11 and F12 give nullopt: the read function never delivers
// them.
std::optional<std::uint16_t> named_key_keystroke(NamedKey key, KeyModifiers modifiers);

// A key that types a character (Unicode code point), with the modifiers held: Esc (27),
// Enter (13), Tab (9), Backspace (8 or 127), Space, printable ASCII (Shift makes a letter a
// capital), and characters beyond ASCII that code page 437 has (with scan code 0, as the PC
// gives a character typed by code).
std::optional<std::uint16_t> character_key_keystroke(char32_t character, KeyModifiers modifiers);

} // namespace ca32k
