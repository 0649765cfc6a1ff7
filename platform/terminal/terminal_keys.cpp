#include "platform/terminal/terminal_keys.h"

#include "platform/kit/keycodes.h"

namespace ca32k {

namespace {

// The read function's codes for a key with Shift, Ctrl and Alt; 0 where it drops the press.
// Shift gives the plain code: a terminal does not tell the extended keys from the keypad, and the
// extended keys ignore Shift.
struct ModifiedCodes {
    std::uint16_t plain;
    std::uint16_t ctrl;
    std::uint16_t alt;
};

constexpr ModifiedCodes kCursorBlock[] = {
    {keys::kUp, 0, 0},          {keys::kDown, 0, 0},          {keys::kLeft, 0x7300, 0},
    {keys::kRight, 0x7400, 0},  {keys::kHome, 0x7700, 0},     {keys::kEnd, 0x7500, 0},
    {keys::kPageUp, 0x8400, 0}, {keys::kPageDown, 0x7600, 0}, {keys::kInsert, 0, 0},
    {keys::kDelete, 0, 0},
};

constexpr int kF1Scan = keys::kF1 >> 8;
constexpr int kShiftF1Scan = 0x54;
constexpr int kCtrlF1Scan = 0x5E;
constexpr int kAltF1Scan = 0x68;
constexpr int kAlt1Scan = 0x78; // Alt+1 to Alt+9, then Alt+0, Alt+-, Alt+=

std::optional<std::uint16_t> code_or_dropped(std::uint16_t code) {
    if (code == 0) {
        return std::nullopt;
    }
    return code;
}

bool is_letter(char32_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

char32_t lower_case(char32_t c) {
    return (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c;
}

std::optional<std::uint16_t> alt_character(char32_t c) {
    if (is_letter(c)) {
        return keystroke(ascii_scan_code(static_cast<char>(c)), 0);
    }
    if (c >= '1' && c <= '9') {
        return keystroke(kAlt1Scan + static_cast<int>(c - '1'), 0);
    }
    switch (c) {
    case '0':
        return keystroke(kAlt1Scan + 9, 0);
    case '-':
        return keystroke(kAlt1Scan + 10, 0);
    case '=':
        return keystroke(kAlt1Scan + 11, 0);
    default:
        return std::nullopt;
    }
}

std::optional<std::uint16_t> ctrl_character(char32_t c) {
    if (is_letter(c)) {
        return ctrl_letter_keystroke(static_cast<char>(c));
    }
    switch (c) {
    case '2':
    case '@':
        return keystroke(ascii_scan_code('2'), 0x00);
    case '6':
    case '^':
        return keystroke(ascii_scan_code('6'), 0x1E);
    case '-':
    case '_':
        return keystroke(ascii_scan_code('-'), 0x1F);
    case '[':
    case '{':
        return keystroke(ascii_scan_code('['), 0x1B);
    case ']':
    case '}':
        return keystroke(ascii_scan_code(']'), 0x1D);
    case '\\':
    case '|':
        return keystroke(ascii_scan_code('\\'), 0x1C);
    default:
        return std::nullopt;
    }
}

} // namespace

KeyModifiers modifiers_from_parameter(unsigned parameter) {
    const unsigned bits = parameter > 0 ? parameter - 1 : 0;
    return {(bits & 1u) != 0, (bits & 2u) != 0, (bits & 4u) != 0};
}

std::optional<std::uint16_t> named_key_keystroke(NamedKey key, KeyModifiers modifiers) {
    const auto index = static_cast<int>(key);
    if (key >= NamedKey::f1) {
        const int number = index - static_cast<int>(NamedKey::f1); // 0 for F1
        if (key == NamedKey::f11 || key == NamedKey::f12) {
            return std::nullopt;
        }
        const int scan = modifiers.alt     ? kAltF1Scan
                         : modifiers.ctrl  ? kCtrlF1Scan
                         : modifiers.shift ? kShiftF1Scan
                                           : kF1Scan;
        return keystroke(scan + number, 0);
    }
    const ModifiedCodes& codes = kCursorBlock[index];
    if (modifiers.alt) {
        return code_or_dropped(codes.alt);
    }
    if (modifiers.ctrl) {
        return code_or_dropped(codes.ctrl);
    }
    return codes.plain;
}

std::optional<std::uint16_t> character_key_keystroke(char32_t character, KeyModifiers modifiers) {
    switch (character) {
    case 0x1B:
        return modifiers.alt ? std::nullopt : std::optional<std::uint16_t>(keys::kEsc);
    case '\r':
        if (modifiers.alt) {
            return std::nullopt;
        }
        return modifiers.ctrl ? keystroke(keys::kEnter >> 8, '\n') : keys::kEnter;
    case '\t':
        if (modifiers.alt || modifiers.ctrl) {
            return std::nullopt;
        }
        return modifiers.shift ? keystroke(keys::kTab >> 8, 0) : keys::kTab;
    case '\b':
    case 0x7F:
        if (modifiers.alt) {
            return std::nullopt;
        }
        return modifiers.ctrl ? keystroke(keys::kBackspace >> 8, 0x7F) : keys::kBackspace;
    case ' ':
        return keys::kSpace;
    default:
        break;
    }
    if (modifiers.alt) {
        return alt_character(character);
    }
    if (modifiers.ctrl) {
        return ctrl_character(character);
    }
    if (character >= 0x20 && character <= 0x7E) {
        const char32_t typed =
            modifiers.shift && is_letter(character) ? lower_case(character) - 'a' + 'A' : character;
        return ascii_keystroke(static_cast<char>(typed));
    }
    if (character < 0x80) {
        return std::nullopt; // a control character that names no key
    }
    const std::optional<std::uint8_t> code = unicode_to_cp437(character);
    if (!code) {
        return std::nullopt;
    }
    return keystroke(0, *code);
}

} // namespace ca32k
