#include "platform/kit/pc_keyboard.h"

#include "platform/kit/keycodes.h"

namespace ca32k {

namespace {

namespace scan {
constexpr int kEsc = 0x01;
constexpr int kDigit1 = 0x02;
constexpr int kDigit0 = 0x0B;
constexpr int kMinus = 0x0C;
constexpr int kEquals = 0x0D;
constexpr int kBackspace = 0x0E;
constexpr int kTab = 0x0F;
constexpr int kEnter = 0x1C;
constexpr int kKeypadStar = 0x37;
constexpr int kSpace = 0x39;
constexpr int kF1 = 0x3B;
constexpr int kF10 = 0x44;
constexpr int kKeypadMinus = 0x4A;
constexpr int kKeypadPlus = 0x4E;
constexpr int kF11 = 0x57;
constexpr int kF12 = 0x58;
} // namespace scan

// Alt with the digit row gives scan codes 0x78 up, one apart.
constexpr int kAltDigitOffset = 0x78 - scan::kDigit1;
// F1-F10 with Shift, Ctrl and Alt.
constexpr int kShiftF1 = 0x54;
constexpr int kCtrlF1 = 0x5E;
constexpr int kAltF1 = 0x68;

// The cursor block and the keypad keys that share its scan codes.
struct CursorKey {
    int scan_code;
    char digit;    // what the keypad key types in digit mode (Num Lock or Shift)
    int ctrl_scan; // the scan code with Ctrl, 0 when the read function drops that press
    bool has_cursor_function;
};
constexpr CursorKey kCursorKeys[] = {
    {0x47, '7', 0x77, true}, // Home
    {0x48, '8', 0, true},    // Up
    {0x49, '9', 0x84, true}, // PgUp
    {0x4B, '4', 0x73, true}, // Left
    {0x4C, '5', 0, false},   // keypad 5
    {0x4D, '6', 0x74, true}, // Right
    {0x4F, '1', 0x75, true}, // End
    {0x50, '2', 0, true},    // Down
    {0x51, '3', 0x76, true}, // PgDn
    {0x52, '0', 0, true},    // Ins
    {0x53, '.', 0, true},    // Del
};

const CursorKey* find_cursor_key(int scan_code) {
    for (const CursorKey& key : kCursorKeys) {
        if (key.scan_code == scan_code) {
            return &key;
        }
    }
    return nullptr;
}

std::optional<std::uint16_t> cursor_keystroke(const PcKeyPress& press, const CursorKey& key) {
    if (press.alt) {
        return std::nullopt;
    }
    if (press.ctrl) {
        if (key.ctrl_scan == 0) {
            return std::nullopt;
        }
        return keystroke(key.ctrl_scan, 0);
    }
    // The extended keys ignore Shift and Num Lock; the keypad's flip between cursor and digit.
    const bool digit_mode = press.keypad && !press.extended && press.shift != press.num_lock;
    if (digit_mode) {
        return keystroke(key.scan_code, key.digit);
    }
    if (!key.has_cursor_function) {
        return std::nullopt;
    }
    return keystroke(key.scan_code, 0);
}

std::uint16_t function_keystroke(const PcKeyPress& press) {
    const int index = press.scan_code - scan::kF1;
    if (press.alt) {
        return keystroke(kAltF1 + index, 0);
    }
    if (press.ctrl) {
        return keystroke(kCtrlF1 + index, 0);
    }
    if (press.shift) {
        return keystroke(kShiftF1 + index, 0);
    }
    return keystroke(press.scan_code, 0);
}

// The keys whose codes do not depend on the character they type. `handled` is false for every
// other key.
struct TableResult {
    bool handled = false;
    std::optional<std::uint16_t> keystroke;
};
TableResult dropped() {
    return {true, std::nullopt};
}
TableResult gives(std::uint16_t code) {
    return {true, code};
}

TableResult table_keystroke(const PcKeyPress& press) {
    switch (press.scan_code) {
    case scan::kEsc:
        return press.alt ? dropped() : gives(keys::kEsc);
    case scan::kEnter:
        if (press.alt) {
            return dropped();
        }
        return gives(press.ctrl ? keystroke(scan::kEnter, 0x0A) : keys::kEnter);
    case scan::kBackspace:
        if (press.alt) {
            return dropped();
        }
        return gives(press.ctrl ? keystroke(scan::kBackspace, 0x7F) : keys::kBackspace);
    case scan::kTab:
        if (press.alt || press.ctrl) {
            return dropped();
        }
        return gives(press.shift ? keystroke(scan::kTab, 0) : keys::kTab);
    case scan::kSpace:
        return gives(keys::kSpace);
    case scan::kF11:
    case scan::kF12:
        return dropped(); // the display's own keys
    case scan::kKeypadStar:
    case scan::kKeypadMinus:
    case scan::kKeypadPlus: {
        if (press.alt || press.ctrl) {
            return dropped();
        }
        const char sign = press.scan_code == scan::kKeypadStar    ? '*'
                          : press.scan_code == scan::kKeypadMinus ? '-'
                                                                  : '+';
        return gives(keystroke(press.scan_code, sign));
    }
    default:
        break;
    }
    if (press.scan_code >= scan::kF1 && press.scan_code <= scan::kF10) {
        return gives(function_keystroke(press));
    }
    if (const CursorKey* key = find_cursor_key(press.scan_code)) {
        return {true, cursor_keystroke(press, *key)};
    }
    return {};
}

// The letter a press is about with Ctrl or Alt: the layout's letter when the device gave one,
// else the US letter at the key's position; 0 when the key is no letter.
char combination_letter(const PcKeyPress& press) {
    const char32_t c = press.character;
    if (c >= 'a' && c <= 'z') {
        return static_cast<char>(c);
    }
    if (c >= 'A' && c <= 'Z') {
        return static_cast<char>(c - 'A' + 'a');
    }
    for (char letter = 'a'; letter <= 'z'; ++letter) {
        if (press.scan_code != 0 && ascii_scan_code(letter) == press.scan_code) {
            return letter;
        }
    }
    return 0;
}

int scan_code_or_letters(const PcKeyPress& press, char letter) {
    return press.scan_code != 0 ? press.scan_code : ascii_scan_code(letter);
}

std::optional<std::uint16_t> alt_keystroke(const PcKeyPress& press) {
    if (const char letter = combination_letter(press)) {
        return keystroke(scan_code_or_letters(press, letter), 0);
    }
    if ((press.scan_code >= scan::kDigit1 && press.scan_code <= scan::kDigit0) ||
        press.scan_code == scan::kMinus || press.scan_code == scan::kEquals) {
        return keystroke(press.scan_code + kAltDigitOffset, 0);
    }
    return std::nullopt;
}

// The keys other than letters that type a control character with Ctrl. Ctrl+[ would type Esc's
// character, which ends the program: only the Esc key does that, so it is left out.
struct CtrlSymbol {
    int scan_code;
    char character;
};
constexpr CtrlSymbol kCtrlSymbols[] = {
    {0x03, 0x00}, // 2 (and @)
    {0x07, 0x1E}, // 6 (and ^)
    {0x0C, 0x1F}, // - (and _)
    {0x1B, 0x1D}, // ]
    {0x2B, 0x1C}, // backslash
};

std::optional<std::uint16_t> ctrl_keystroke(const PcKeyPress& press) {
    if (const char letter = combination_letter(press)) {
        return keystroke(scan_code_or_letters(press, letter), letter - 'a' + 1);
    }
    for (const CtrlSymbol& symbol : kCtrlSymbols) {
        if (press.scan_code == symbol.scan_code) {
            return keystroke(symbol.scan_code, symbol.character);
        }
    }
    return std::nullopt;
}

std::optional<std::uint16_t> typed_keystroke(const PcKeyPress& press) {
    const char32_t c = press.character;
    if (c < 0x20 || c == 0x7F) {
        return std::nullopt; // control characters come only from their own keys
    }
    const std::optional<std::uint8_t> code = unicode_to_cp437(c);
    if (!code) {
        return std::nullopt;
    }
    const int scan_code =
        press.scan_code != 0 ? press.scan_code : ascii_scan_code(static_cast<char>(*code));
    return keystroke(scan_code, *code);
}

} // namespace

std::optional<std::uint16_t> pc_keystroke(const PcKeyPress& press) {
    if (const TableResult table = table_keystroke(press); table.handled) {
        return table.keystroke;
    }
    if (press.alt) {
        return alt_keystroke(press);
    }
    if (press.ctrl) {
        return ctrl_keystroke(press);
    }
    return typed_keystroke(press);
}

} // namespace ca32k
