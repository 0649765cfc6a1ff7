#include "platform/terminal/terminal_keys.h"

#include "platform/kit/keycodes.h"
#include "platform/kit/pc_keyboard.h"

namespace ca32k {

namespace {

// The set-1 scan codes of the named keys, in NamedKey's order.
constexpr std::uint8_t kNamedScanCodes[] = {
    0x48, 0x50, 0x4B, 0x4D, 0x47, 0x4F, 0x49, 0x51, 0x52, 0x53,       // cursor block
    0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x40, 0x41, 0x42, 0x43, 0x44, 0x57, // F1-F11
    0x58,                                                             // F12
};
constexpr int kFirstFunctionKey = static_cast<int>(NamedKey::f1);

PcKeyPress press_with(int scan_code, KeyModifiers modifiers) {
    PcKeyPress press;
    press.scan_code = scan_code;
    press.shift = modifiers.shift;
    press.ctrl = modifiers.ctrl;
    press.alt = modifiers.alt;
    return press;
}

// The US key a terminal's character comes from: the keys of the control characters it sends
// for them, and that of each printable ASCII character; 0 for others.
int scan_code_of(char32_t character) {
    if (character == 0x7F) {
        return keys::kBackspace >> 8;
    }
    return character < 0x80 ? ascii_scan_code(static_cast<char>(character)) : 0;
}

char32_t with_shift(char32_t character, bool shift) {
    return shift && character >= 'a' && character <= 'z' ? character - 'a' + 'A' : character;
}

} // namespace

KeyModifiers modifiers_from_parameter(unsigned parameter) {
    // A parameter of 0 means no modifiers instead of wrapping round; 6 leaves 5, which is Shift
    // (1) and Ctrl (4).
    const unsigned bits = parameter > 0 ? parameter - 1 : 0;
    return {(bits & 1u) != 0, (bits & 2u) != 0, (bits & 4u) != 0};
}

std::optional<std::uint16_t> named_key_keystroke(NamedKey key, KeyModifiers modifiers) {
    const auto index = static_cast<int>(key);
    PcKeyPress press = press_with(kNamedScanCodes[index], modifiers);
    press.extended = index < kFirstFunctionKey;
    return pc_keystroke(press);
}

std::optional<std::uint16_t> character_key_keystroke(char32_t character, KeyModifiers modifiers) {
    PcKeyPress press = press_with(scan_code_of(character), modifiers);
    press.character = with_shift(character, modifiers.shift);
    return pc_keystroke(press);
}

} // namespace ca32k
