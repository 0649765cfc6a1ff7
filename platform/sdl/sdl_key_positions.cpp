/*
 * Answers which PC scan code belongs to an SDL scancode with one bounds check and one array read.
 * The mapping is written as a list of rows, which make_lookup spreads at compile time into an
 * array indexed by scancode. sdl_key_position copies three fields of the entry it finds into a
 * fresh press, to which SdlKeyInput then adds modifiers and character. The tables are constant, so
 * calls share no changing state and need no order.
 */
#include "platform/sdl/sdl_key_positions.h"

#include <array>
#include <cstdint>

namespace ca32k {

namespace {

// Serves both as a row of the list and as an entry of the lookup array, where an all-zero value
// stands for a key without a scan code.
struct Position {
    SDL_Scancode scancode;
    std::uint8_t scan_code;
    // Tells apart keys that share a scan code: 0x1C is Return without it and the keypad's Enter
    // with it.
    bool extended;
    // Independent of extended: for 0x47, keypad 7 sets only this flag and Home only the other,
    // while keypad Enter and Divide set both.
    bool keypad;
};

// Rows may stand in any order, and two scancodes may give one scan code, as both do for 0x2B. A
// scancode listed twice would keep its last row. Pause has no row because SdlKeyInput picks it out
// before asking for a position.
constexpr Position kPositions[] = {
    {SDL_SCANCODE_ESCAPE, 0x01, false, false},
    {SDL_SCANCODE_1, 0x02, false, false},
    {SDL_SCANCODE_2, 0x03, false, false},
    {SDL_SCANCODE_3, 0x04, false, false},
    {SDL_SCANCODE_4, 0x05, false, false},
    {SDL_SCANCODE_5, 0x06, false, false},
    {SDL_SCANCODE_6, 0x07, false, false},
    {SDL_SCANCODE_7, 0x08, false, false},
    {SDL_SCANCODE_8, 0x09, false, false},
    {SDL_SCANCODE_9, 0x0A, false, false},
    {SDL_SCANCODE_0, 0x0B, false, false},
    {SDL_SCANCODE_MINUS, 0x0C, false, false},
    {SDL_SCANCODE_EQUALS, 0x0D, false, false},
    {SDL_SCANCODE_BACKSPACE, 0x0E, false, false},
    {SDL_SCANCODE_TAB, 0x0F, false, false},
    {SDL_SCANCODE_Q, 0x10, false, false},
    {SDL_SCANCODE_W, 0x11, false, false},
    {SDL_SCANCODE_E, 0x12, false, false},
    {SDL_SCANCODE_R, 0x13, false, false},
    {SDL_SCANCODE_T, 0x14, false, false},
    {SDL_SCANCODE_Y, 0x15, false, false},
    {SDL_SCANCODE_U, 0x16, false, false},
    {SDL_SCANCODE_I, 0x17, false, false},
    {SDL_SCANCODE_O, 0x18, false, false},
    {SDL_SCANCODE_P, 0x19, false, false},
    {SDL_SCANCODE_LEFTBRACKET, 0x1A, false, false},
    {SDL_SCANCODE_RIGHTBRACKET, 0x1B, false, false},
    {SDL_SCANCODE_RETURN, 0x1C, false, false},
    {SDL_SCANCODE_LCTRL, 0x1D, false, false},
    {SDL_SCANCODE_A, 0x1E, false, false},
    {SDL_SCANCODE_S, 0x1F, false, false},
    {SDL_SCANCODE_D, 0x20, false, false},
    {SDL_SCANCODE_F, 0x21, false, false},
    {SDL_SCANCODE_G, 0x22, false, false},
    {SDL_SCANCODE_H, 0x23, false, false},
    {SDL_SCANCODE_J, 0x24, false, false},
    {SDL_SCANCODE_K, 0x25, false, false},
    {SDL_SCANCODE_L, 0x26, false, false},
    {SDL_SCANCODE_SEMICOLON, 0x27, false, false},
    {SDL_SCANCODE_APOSTROPHE, 0x28, false, false},
    {SDL_SCANCODE_GRAVE, 0x29, false, false},
    {SDL_SCANCODE_LSHIFT, 0x2A, false, false},
    {SDL_SCANCODE_BACKSLASH, 0x2B, false, false},
    {SDL_SCANCODE_NONUSHASH, 0x2B, false, false}, // the ISO key beside Enter
    {SDL_SCANCODE_Z, 0x2C, false, false},
    {SDL_SCANCODE_X, 0x2D, false, false},
    {SDL_SCANCODE_C, 0x2E, false, false},
    {SDL_SCANCODE_V, 0x2F, false, false},
    {SDL_SCANCODE_B, 0x30, false, false},
    {SDL_SCANCODE_N, 0x31, false, false},
    {SDL_SCANCODE_M, 0x32, false, false},
    {SDL_SCANCODE_COMMA, 0x33, false, false},
    {SDL_SCANCODE_PERIOD, 0x34, false, false},
    {SDL_SCANCODE_SLASH, 0x35, false, false},
    {SDL_SCANCODE_RSHIFT, 0x36, false, false},
    {SDL_SCANCODE_KP_MULTIPLY, 0x37, false, true},
    {SDL_SCANCODE_LALT, 0x38, false, false},
    {SDL_SCANCODE_SPACE, 0x39, false, false},
    {SDL_SCANCODE_CAPSLOCK, 0x3A, false, false},
    {SDL_SCANCODE_F1, 0x3B, false, false},
    {SDL_SCANCODE_F2, 0x3C, false, false},
    {SDL_SCANCODE_F3, 0x3D, false, false},
    {SDL_SCANCODE_F4, 0x3E, false, false},
    {SDL_SCANCODE_F5, 0x3F, false, false},
    {SDL_SCANCODE_F6, 0x40, false, false},
    {SDL_SCANCODE_F7, 0x41, false, false},
    {SDL_SCANCODE_F8, 0x42, false, false},
    {SDL_SCANCODE_F9, 0x43, false, false},
    {SDL_SCANCODE_F10, 0x44, false, false},
    {SDL_SCANCODE_NUMLOCKCLEAR, 0x45, false, false},
    {SDL_SCANCODE_SCROLLLOCK, 0x46, false, false},
    {SDL_SCANCODE_KP_7, 0x47, false, true},
    {SDL_SCANCODE_KP_8, 0x48, false, true},
    {SDL_SCANCODE_KP_9, 0x49, false, true},
    {SDL_SCANCODE_KP_MINUS, 0x4A, false, true},
    {SDL_SCANCODE_KP_4, 0x4B, false, true},
    {SDL_SCANCODE_KP_5, 0x4C, false, true},
    {SDL_SCANCODE_KP_6, 0x4D, false, true},
    {SDL_SCANCODE_KP_PLUS, 0x4E, false, true},
    {SDL_SCANCODE_KP_1, 0x4F, false, true},
    {SDL_SCANCODE_KP_2, 0x50, false, true},
    {SDL_SCANCODE_KP_3, 0x51, false, true},
    {SDL_SCANCODE_KP_0, 0x52, false, true},
    {SDL_SCANCODE_KP_PERIOD, 0x53, false, true},
    {SDL_SCANCODE_NONUSBACKSLASH, 0x56, false, false}, // the ISO key beside left Shift
    {SDL_SCANCODE_F11, 0x57, false, false},
    {SDL_SCANCODE_F12, 0x58, false, false},
    {SDL_SCANCODE_KP_ENTER, 0x1C, true, true},
    {SDL_SCANCODE_RCTRL, 0x1D, true, false},
    {SDL_SCANCODE_KP_DIVIDE, 0x35, true, true},
    {SDL_SCANCODE_RALT, 0x38, true, false},
    {SDL_SCANCODE_HOME, 0x47, true, false},
    {SDL_SCANCODE_UP, 0x48, true, false},
    {SDL_SCANCODE_PAGEUP, 0x49, true, false},
    {SDL_SCANCODE_LEFT, 0x4B, true, false},
    {SDL_SCANCODE_RIGHT, 0x4D, true, false},
    {SDL_SCANCODE_END, 0x4F, true, false},
    {SDL_SCANCODE_DOWN, 0x50, true, false},
    {SDL_SCANCODE_PAGEDOWN, 0x51, true, false},
    {SDL_SCANCODE_INSERT, 0x52, true, false},
    {SDL_SCANCODE_DELETE, 0x53, true, false},
};

// Indexed by SDL scancode: the whole table lies below SDL_SCANCODE_RGUI.
constexpr int kLookupSize = SDL_SCANCODE_RGUI + 1;
// Evaluated by the compiler, so a row whose scancode lies beyond the array stops the build instead
// of writing out of bounds.
constexpr std::array<Position, kLookupSize> make_lookup() {
    // The braces zero every entry, so scancodes without a row keep scan code 0 and both flags
    // false.
    std::array<Position, kLookupSize> lookup{};
    for (const Position& position : kPositions) {
        // SDL_SCANCODE_A is 4, for example, so its row with 0x1E lands in lookup[4].
        lookup[position.scancode] = position;
    }
    return lookup;
}
// Being constexpr, the array is ready before any code runs and costs no work at start.
constexpr std::array<Position, kLookupSize> kLookup = make_lookup();

} // namespace

PcKeyPress sdl_key_position(SDL_Scancode scancode) {
    PcKeyPress press;
    // SDL also has scancodes above the array's end, such as those of media keys, so the upper
    // bound matters in ordinary use. Such a key leaves the press as PcKeyPress initialises it.
    if (scancode >= 0 && scancode < kLookupSize) {
        const Position& position = kLookup[scancode];
        // Only position fields are filled in; key_down sets the modifiers afterwards from the
        // event.
        press.scan_code = position.scan_code;
        press.extended = position.extended;
        press.keypad = position.keypad;
    }
    return press;
}

} // namespace ca32k
