/*
 * Turns a browser key event into the press a PC keyboard would have given. A fixed table holds the
 * scan code and kind of each physical key it knows; web_key_press looks the key up there, splits
 * the kind into flags, then decodes the typed text and decides whether the press is a combination
 * or plain typing. web_modifier_key asks the same table, and web_key_character is the decoding
 * step on its own. No state is kept between calls, so their order does not matter.
 */
#include "platform/web/web_keys.h"

#include "platform/kit/utf8.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace ca32k {

namespace {

// The kind is what tells apart keys that share a scan code: 0x1C is Enter as main and NumpadEnter
// as extended_keypad. A new kind also has to be considered in the comparisons of web_key_press and
// web_modifier_key, which list the kinds they accept one by one.
enum class KeyKind : std::uint8_t {
    main,
    extended,
    keypad,
    extended_keypad,
    modifier,
    extended_modifier
};

// The name is a view of a string literal, so an entry owns nothing and stays valid for the whole
// program.
struct WebKey {
    std::string_view code;
    std::uint8_t scan_code;
    KeyKind kind;
};

// The physical keys of a 102-key PC keyboard by their KeyboardEvent.code, in the order of
// their scan codes. The extended keys are the cursor block and the other keys the PC sent with an
// E0 prefix; NumpadEnter and NumpadDivide are both extended and on the keypad.
constexpr std::array kWebKeys = {
    WebKey{"Escape", 0x01, KeyKind::main},
    WebKey{"Digit1", 0x02, KeyKind::main},
    WebKey{"Digit2", 0x03, KeyKind::main},
    WebKey{"Digit3", 0x04, KeyKind::main},
    WebKey{"Digit4", 0x05, KeyKind::main},
    WebKey{"Digit5", 0x06, KeyKind::main},
    WebKey{"Digit6", 0x07, KeyKind::main},
    WebKey{"Digit7", 0x08, KeyKind::main},
    WebKey{"Digit8", 0x09, KeyKind::main},
    WebKey{"Digit9", 0x0A, KeyKind::main},
    WebKey{"Digit0", 0x0B, KeyKind::main},
    WebKey{"Minus", 0x0C, KeyKind::main},
    WebKey{"Equal", 0x0D, KeyKind::main},
    WebKey{"Backspace", 0x0E, KeyKind::main},
    WebKey{"Tab", 0x0F, KeyKind::main},
    WebKey{"KeyQ", 0x10, KeyKind::main},
    WebKey{"KeyW", 0x11, KeyKind::main},
    WebKey{"KeyE", 0x12, KeyKind::main},
    WebKey{"KeyR", 0x13, KeyKind::main},
    WebKey{"KeyT", 0x14, KeyKind::main},
    WebKey{"KeyY", 0x15, KeyKind::main},
    WebKey{"KeyU", 0x16, KeyKind::main},
    WebKey{"KeyI", 0x17, KeyKind::main},
    WebKey{"KeyO", 0x18, KeyKind::main},
    WebKey{"KeyP", 0x19, KeyKind::main},
    WebKey{"BracketLeft", 0x1A, KeyKind::main},
    WebKey{"BracketRight", 0x1B, KeyKind::main},
    WebKey{"Enter", 0x1C, KeyKind::main},
    WebKey{"NumpadEnter", 0x1C, KeyKind::extended_keypad},
    WebKey{"ControlLeft", 0x1D, KeyKind::modifier},
    WebKey{"ControlRight", 0x1D, KeyKind::extended_modifier},
    WebKey{"KeyA", 0x1E, KeyKind::main},
    WebKey{"KeyS", 0x1F, KeyKind::main},
    WebKey{"KeyD", 0x20, KeyKind::main},
    WebKey{"KeyF", 0x21, KeyKind::main},
    WebKey{"KeyG", 0x22, KeyKind::main},
    WebKey{"KeyH", 0x23, KeyKind::main},
    WebKey{"KeyJ", 0x24, KeyKind::main},
    WebKey{"KeyK", 0x25, KeyKind::main},
    WebKey{"KeyL", 0x26, KeyKind::main},
    WebKey{"Semicolon", 0x27, KeyKind::main},
    WebKey{"Quote", 0x28, KeyKind::main},
    WebKey{"Backquote", 0x29, KeyKind::main},
    WebKey{"ShiftLeft", 0x2A, KeyKind::modifier},
    WebKey{"Backslash", 0x2B, KeyKind::main},
    WebKey{"KeyZ", 0x2C, KeyKind::main},
    WebKey{"KeyX", 0x2D, KeyKind::main},
    WebKey{"KeyC", 0x2E, KeyKind::main},
    WebKey{"KeyV", 0x2F, KeyKind::main},
    WebKey{"KeyB", 0x30, KeyKind::main},
    WebKey{"KeyN", 0x31, KeyKind::main},
    WebKey{"KeyM", 0x32, KeyKind::main},
    WebKey{"Comma", 0x33, KeyKind::main},
    WebKey{"Period", 0x34, KeyKind::main},
    WebKey{"Slash", 0x35, KeyKind::main},
    WebKey{"NumpadDivide", 0x35, KeyKind::extended_keypad},
    WebKey{"ShiftRight", 0x36, KeyKind::modifier},
    WebKey{"NumpadMultiply", 0x37, KeyKind::keypad},
    WebKey{"PrintScreen", 0x37, KeyKind::extended},
    WebKey{"AltLeft", 0x38, KeyKind::modifier},
    WebKey{"AltRight", 0x38, KeyKind::extended_modifier},
    WebKey{"Space", 0x39, KeyKind::main},
    WebKey{"CapsLock", 0x3A, KeyKind::modifier},
    WebKey{"F1", 0x3B, KeyKind::main},
    WebKey{"F2", 0x3C, KeyKind::main},
    WebKey{"F3", 0x3D, KeyKind::main},
    WebKey{"F4", 0x3E, KeyKind::main},
    WebKey{"F5", 0x3F, KeyKind::main},
    WebKey{"F6", 0x40, KeyKind::main},
    WebKey{"F7", 0x41, KeyKind::main},
    WebKey{"F8", 0x42, KeyKind::main},
    WebKey{"F9", 0x43, KeyKind::main},
    WebKey{"F10", 0x44, KeyKind::main},
    WebKey{"NumLock", 0x45, KeyKind::modifier},
    WebKey{"ScrollLock", 0x46, KeyKind::modifier},
    WebKey{"Numpad7", 0x47, KeyKind::keypad},
    WebKey{"Home", 0x47, KeyKind::extended},
    WebKey{"Numpad8", 0x48, KeyKind::keypad},
    WebKey{"ArrowUp", 0x48, KeyKind::extended},
    WebKey{"Numpad9", 0x49, KeyKind::keypad},
    WebKey{"PageUp", 0x49, KeyKind::extended},
    WebKey{"NumpadSubtract", 0x4A, KeyKind::keypad},
    WebKey{"Numpad4", 0x4B, KeyKind::keypad},
    WebKey{"ArrowLeft", 0x4B, KeyKind::extended},
    WebKey{"Numpad5", 0x4C, KeyKind::keypad},
    WebKey{"Numpad6", 0x4D, KeyKind::keypad},
    WebKey{"ArrowRight", 0x4D, KeyKind::extended},
    WebKey{"NumpadAdd", 0x4E, KeyKind::keypad},
    WebKey{"Numpad1", 0x4F, KeyKind::keypad},
    WebKey{"End", 0x4F, KeyKind::extended},
    WebKey{"Numpad2", 0x50, KeyKind::keypad},
    WebKey{"ArrowDown", 0x50, KeyKind::extended},
    WebKey{"Numpad3", 0x51, KeyKind::keypad},
    WebKey{"PageDown", 0x51, KeyKind::extended},
    WebKey{"Numpad0", 0x52, KeyKind::keypad},
    WebKey{"Insert", 0x52, KeyKind::extended},
    WebKey{"NumpadDecimal", 0x53, KeyKind::keypad},
    WebKey{"Delete", 0x53, KeyKind::extended},
    WebKey{"IntlBackslash", 0x56, KeyKind::main},
    WebKey{"F11", 0x57, KeyKind::main},
    WebKey{"F12", 0x58, KeyKind::main},
    WebKey{"MetaLeft", 0x5B, KeyKind::extended_modifier},
    WebKey{"MetaRight", 0x5C, KeyKind::extended_modifier},
    WebKey{"ContextMenu", 0x5D, KeyKind::extended},
};

// Searches from the front for an exact, case-sensitive match. The table is in scan code order, not
// sorted by name, so a binary search by name would miss keys. Null means the table has no such
// key, and callers must check for it.
const WebKey* find_web_key(std::string_view code) {
    const auto found = std::find_if(kWebKeys.begin(), kWebKeys.end(),
                                    [code](const WebKey& key) { return key.code == code; });
    // The pointer leads into the constant table, so it stays valid after the return.
    return found != kWebKeys.end() ? &*found : nullptr;
}

} // namespace

// The decoded length is compared with the size in bytes: "a" is 1 of 1 and gives 'a', "é" is 2 of
// 2, but "Enter" starts with a character of 1 byte out of 5 and gives 0. The test for length 0
// keeps an empty key, whose size is also 0, from passing as a match.
char32_t web_key_character(std::string_view key) {
    const Utf8Character character = first_utf8_character(key);
    // Nothing more may follow: a key name, or more than one character, types no character.
    return character.length != 0 && character.length == key.size() ? character.code : 0;
}

// The locks and the Meta keys count as modifiers here too, by their kind in the table. A key the
// table lacks is reported as no modifier.
bool web_modifier_key(std::string_view code) {
    const WebKey* key = find_web_key(code);
    return key != nullptr &&
           (key->kind == KeyKind::modifier || key->kind == KeyKind::extended_modifier);
}

// The position and the character are found independently: a key missing from the table leaves the
// scan code, extended and keypad at their defaults but can still deliver its character.
// event.alt_graph only steers the choice below, and event.repeat is not carried into the press.
PcKeyPress web_key_press(const WebKeyEvent& event) {
    PcKeyPress press;
    if (const WebKey* key = find_web_key(event.code)) {
        press.scan_code = key->scan_code;
        // The modifiers need the flag as well: ControlLeft and ControlRight are both 0x1D and
        // differ only in this.
        press.extended = key->kind == KeyKind::extended || key->kind == KeyKind::extended_keypad ||
                         key->kind == KeyKind::extended_modifier;
        // Numpad8 and ArrowUp are both 0x48: the first gets keypad alone, the second extended
        // alone.
        press.keypad = key->kind == KeyKind::keypad || key->kind == KeyKind::extended_keypad;
    }
    const char32_t character = web_key_character(event.key);
    press.shift = event.shift;
    press.num_lock = event.num_lock;
    // A character typed with AltGr is that character, whatever else is held.
    const bool alt_graph_character = event.alt_graph && character != 0;
    // With Ctrl, Alt and AltGr all reported and "@" as the key, the press goes to the else branch:
    // '@' with ctrl and alt left at their defaults. AltGr with a key that types nothing, such as
    // "ArrowLeft", is still a combination if Ctrl or Alt is held.
    if (!alt_graph_character && (event.ctrl || event.alt)) {
        press.ctrl = event.ctrl;
        press.alt = event.alt;
        // The range test has to come before the bit is set: 'A' (0x41) becomes 'a' (0x61), but '['
        // (0x5B) would turn into '{' (0x7B). Letters outside ASCII fail the test and leave the
        // character at its default.
        if ((character >= 'a' && character <= 'z') || (character >= 'A' && character <= 'Z')) {
            press.character = character | 0x20; // the letter, as the key gives it without Shift
        }
    } else {
        // Case is kept here, so Shift with the A key delivers 'A'; a key that types no text
        // delivers 0.
        press.character = character;
    }
    return press;
}

} // namespace ca32k
