/*
 * Translates between characters, key names and 16-bit keystrokes, with the scan code in the high
 * byte and the character in the low one. Names and keystrokes are converted both ways from the
 * same tables, so a key name, f1 to f10 or a single character given by keystroke_name reads back
 * through named_keystroke as the same keystroke. The hex form that keystroke_name falls back on
 * does not, and needs a reader of its own.
 */
#include "platform/kit/keycodes.h"

#include <array>
#include <cctype>
#include <cstdio>
#include <string>

namespace ca32k {

namespace {

// Scan codes of the printable ASCII characters 0x20-0x7E on a US keyboard.
constexpr std::array<std::uint8_t, 95> kPrintableScanCodes = {
    0x39, 0x02, 0x28, 0x04, 0x05, 0x06, 0x08, 0x28, // space ! " # $ % & '
    0x0A, 0x0B, 0x09, 0x0D, 0x33, 0x0C, 0x34, 0x35, // ( ) * + , - . /
    0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, // 0 - 7
    0x09, 0x0A, 0x27, 0x27, 0x33, 0x0D, 0x34, 0x35, // 8 9 : ; < = > ?
    0x03, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, // @ A B C D E F G
    0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18, // H I J K L M N O
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, // P Q R S T U V W
    0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x07, 0x0C, // X Y Z [ \ ] ^ _
    0x29, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, // ` a b c d e f g
    0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18, // h i j k l m n o
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, // p q r s t u v w
    0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x29,       // x y z { | } ~
};

// Code page 437, 0x80-0xFF, as Unicode code points.
constexpr std::array<char16_t, 128> kCp437Upper = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// Names are kept in lower case because named_keystroke lowers its input before comparing. Single
// characters and the function keys are worked out in code instead.
struct NamedKey {
    const char* name;
    std::uint16_t keystroke;
};
constexpr NamedKey kNamedKeys[] = {
    {"esc", keys::kEsc},     {"enter", keys::kEnter},         {"space", keys::kSpace},
    {"tab", keys::kTab},     {"backspace", keys::kBackspace}, {"home", keys::kHome},
    {"end", keys::kEnd},     {"pgup", keys::kPageUp},         {"pgdn", keys::kPageDown},
    {"up", keys::kUp},       {"down", keys::kDown},           {"left", keys::kLeft},
    {"right", keys::kRight}, {"ins", keys::kInsert},          {"del", keys::kDelete},
};

} // namespace

int ascii_scan_code(char character) {
    // Where char is signed, bytes from 0x80 up would be negative, so the range test and the table
    // index use the unsigned value.
    const auto c = static_cast<unsigned char>(character);
    if (c >= 0x20 && c <= 0x7E) {
        return kPrintableScanCodes[c - 0x20];
    }
    switch (c) {
    case '\r':
        // These keys lie outside the printable table, so the scan code is taken from the high byte
        // of the full keystroke.
        return keys::kEnter >> 8;
    case '\t':
        return keys::kTab >> 8;
    case '\b':
        return keys::kBackspace >> 8;
    case 0x1B:
        return keys::kEsc >> 8;
    default:
        // Zero means that no key is known for the character.
        return 0;
    }
}

std::optional<std::uint16_t> ascii_keystroke(char character) {
    const auto c = static_cast<unsigned char>(character);
    if (c < 0x20 || c > 0x7E) {
        return std::nullopt;
    }
    // 'A' and 'a' share scan code 0x1E and differ in the low byte: 0x1E41 and 0x1E61.
    return keystroke(kPrintableScanCodes[c - 0x20], c);
}

std::optional<std::uint8_t> unicode_to_cp437(char32_t code_point) {
    // ASCII, control characters included, has the same codes in both sets.
    if (code_point < 0x80) {
        return static_cast<std::uint8_t>(code_point);
    }
    for (std::size_t i = 0; i < kCp437Upper.size(); ++i) {
        if (kCp437Upper[i] == code_point) {
            // The place in the table gives the byte: 0x00E9 is at index 2, so it becomes 0x82.
            return static_cast<std::uint8_t>(0x80 + i);
        }
    }
    return std::nullopt;
}

std::optional<std::uint16_t> named_keystroke(std::string_view name) {
    // A single character is taken before the lowering below, so "A" and "a" stay different keys
    // and "f" is the letter. Longer names match in either case.
    if (name.size() == 1) {
        return ascii_keystroke(name[0]);
    }
    std::string lower(name);
    for (char& c : lower) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    for (const NamedKey& key : kNamedKeys) {
        if (lower == key.name) {
            return key.keystroke;
        }
    }
    if (lower.size() >= 2 && lower[0] == 'f') {
        const std::string digits = lower.substr(1);
        // Comparing whole strings refuses "f0", "f01" and "f11", and leaves std::stoi only digits
        // that it can convert.
        if (digits == "1" || digits == "2" || digits == "3" || digits == "4" || digits == "5" ||
            digits == "6" || digits == "7" || digits == "8" || digits == "9" || digits == "10") {
            // Each further function key adds one to the scan code in the high byte: "f3" adds
            // 0x0200 to F1.
            return static_cast<std::uint16_t>(keys::kF1 + ((std::stoi(digits) - 1) << 8));
        }
    }
    return std::nullopt;
}

std::string keystroke_name(std::uint16_t keystroke) {
    // Names come first, so a key that has one is reported by it even when its low byte is a
    // printable character.
    for (const NamedKey& key : kNamedKeys) {
        if (key.keystroke == keystroke) {
            return key.name;
        }
    }
    for (int number = 1; number <= 10; ++number) {
        if (keystroke == keys::kF1 + ((number - 1) << 8)) {
            return "f" + std::to_string(number);
        }
    }
    const char character = static_cast<char>(keystroke & 0xFF);
    // The whole keystroke must match, not just its character: 0x1E61 gives "a", but 0x0061 has
    // another scan code and is written in hex. An unprintable character yields no keystroke and so
    // fails the test too. A blank is kept out because it would be unreadable as a name.
    if (character != ' ' && ascii_keystroke(character) == keystroke) {
        return std::string(1, character);
    }
    // Six characters and the closing zero fit in the eight bytes.
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%04X", static_cast<unsigned>(keystroke));
    return hex;
}

} // namespace ca32k
