// PC keystroke codes shared by every device: the scan code of each printable ASCII character on
// a US keyboard, the code page 437 code of a Unicode character, and names for the keys that
// have no character.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ca32k {

constexpr std::uint16_t keystroke(int scan_code, int character) {
    return static_cast<std::uint16_t>(((scan_code & 0xFF) << 8) | (character & 0xFF));
}

namespace keys {
constexpr std::uint16_t kEsc = 0x011B;
constexpr std::uint16_t kEnter = 0x1C0D;
constexpr std::uint16_t kTab = 0x0F09;
constexpr std::uint16_t kBackspace = 0x0E08;
constexpr std::uint16_t kSpace = 0x3920;
constexpr std::uint16_t kHome = 0x4700;
constexpr std::uint16_t kUp = 0x4800;
constexpr std::uint16_t kPageUp = 0x4900;
constexpr std::uint16_t kLeft = 0x4B00;
constexpr std::uint16_t kRight = 0x4D00;
constexpr std::uint16_t kEnd = 0x4F00;
constexpr std::uint16_t kDown = 0x5000;
constexpr std::uint16_t kPageDown = 0x5100;
constexpr std::uint16_t kInsert = 0x5200;
constexpr std::uint16_t kDelete = 0x5300;
constexpr std::uint16_t kF1 = 0x3B00; // F1 to F10 follow one scan code apart
} // namespace keys

// The US-layout scan code of a printable ASCII character (0x20-0x7E) or of a control
// character that has its own key (Enter, Tab, Backspace, Esc); 0 for any other.
int ascii_scan_code(char character);

// The keystroke that types a printable ASCII character on a US keyboard; nullopt for others.
std::optional<std::uint16_t> ascii_keystroke(char character);

// The code page 437 code of a Unicode character: the ASCII range as itself, 0x80-0xFF where
// code page 437 has the character; nullopt where it has not.
std::optional<std::uint8_t> unicode_to_cp437(char32_t code_point);

// A key named as in key scripts: esc, enter, space, tab, backspace, home, end, pgup, pgdn, up,
// down, left, right, ins, del, f1 ... f10 (case ignored), or one printable ASCII character.
std::optional<std::uint16_t> named_keystroke(std::string_view name);

// A keystroke as a key script writes it, exactly: its name where named_keystroke gives that very
// keystroke back (esc, f9, x, ...), else its 16 bits in hex (0x1061: 'a' typed where a US
// keyboard has Q).
std::string keystroke_name(std::uint16_t keystroke);

} // namespace ca32k
