// The PC keyboard service's read function: what each key press delivers, column by column
// (plain, Shift, Ctrl, Alt), and the presses it drops. The window, the terminal and the page
// all go through this one table.
#include "platform/kit/keycodes.h"
#include "platform/kit/pc_keyboard.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>

namespace ca32k {
namespace {

// Typed as the optional that pc_keystroke's results are compared with, so it fits the code tables
// and can stand beside keystroke() in the ?: chain for Ctrl and the digits, where a bare
// std::nullopt would give the branches no common type.
constexpr std::optional<std::uint16_t> kDropped = std::nullopt;

// Turns a result into text so that a failed comparison prints 1E61 or dropped instead of a decimal
// number. The code is padded to four digits, so 0x0082 reads 0082, and no code can be mistaken for
// the word. A 16-bit code needs five bytes with its terminator, which text holds.
std::string hex(std::optional<std::uint16_t> code) {
    if (!code) {
        return "dropped";
    }
    char text[8];
    std::snprintf(text, sizeof text, "%04X", *code);
    return text;
}

// The order is relied on: a Column indexes both kColumnNames and Row::codes, so a new column has
// to be added in the same place in all three.
enum Column { kPlain, kShift, kCtrl, kAlt };
constexpr const char* kColumnNames[] = {"plain", "Shift", "Ctrl", "Alt"};

// Sets all three modifiers, so one that was already on in the press is cleared and at most one
// stays on. The character is left as it was: a caller that wants Shift's capital, or no text under
// Ctrl or Alt, must change it too. The press is a copy, so the table's row is untouched.
PcKeyPress with_column(PcKeyPress press, Column column) {
    press.shift = column == kShift;
    press.ctrl = column == kCtrl;
    press.alt = column == kAlt;
    return press;
}

struct Row {
    const char* key;
    PcKeyPress press;
    char32_t shifted_character; // what the key types with Shift, for keys that type one
    // Indexed by Column. In most rows the high byte is the key's scan code and the low byte the
    // character: A has scan code 0x1E and types 'a' (0x61), hence 0x1E61, and Ctrl+A is letter 1,
    // hence 0x1E01. Where no character belongs to the press the low byte is 0, and the high byte
    // may then be a number other than the key's own, as in F1 with Shift, 0x5400.
    std::optional<std::uint16_t> codes[4];
};

// extended: the cursor block; keypad: the numeric keypad with Num Lock off.
PcKeyPress extended(int scan_code) {
    return {.scan_code = scan_code, .extended = true};
}
PcKeyPress keypad(int scan_code) {
    return {.scan_code = scan_code, .keypad = true};
}
// Character 0 stands for a press that brings no text, such as F1, or a letter held with Ctrl or
// Alt.
PcKeyPress typing(int scan_code, char32_t character = 0) {
    return {.scan_code = scan_code, .character = character};
}

// The cursor block and the keypad share scan codes and are told apart by the flags, which is why
// such keys come in pairs. They part under Shift: extended Home stays 0x4700, while keypad Home
// turns into the digit 7, 0x4737. Keypad Enter and keypad / carry both flags.
const Row kRows[] = {
    {"Esc", typing(0x01), 0, {0x011B, 0x011B, 0x011B, kDropped}},
    {"A", typing(0x1E, 'a'), 'A', {0x1E61, 0x1E41, 0x1E01, 0x1E00}},
    {"Enter", typing(0x1C), 0, {0x1C0D, 0x1C0D, 0x1C0A, kDropped}},
    {"keypad Enter",
     {.scan_code = 0x1C, .extended = true, .keypad = true},
     0,
     {0x1C0D, 0x1C0D, 0x1C0A, kDropped}},
    {"Backspace", typing(0x0E), 0, {0x0E08, 0x0E08, 0x0E7F, kDropped}},
    {"Tab", typing(0x0F), 0, {0x0F09, 0x0F00, kDropped, kDropped}},
    {"Space", typing(0x39, ' '), ' ', {0x3920, 0x3920, 0x3920, 0x3920}},
    {"F1", typing(0x3B), 0, {0x3B00, 0x5400, 0x5E00, 0x6800}},
    {"F10", typing(0x44), 0, {0x4400, 0x5D00, 0x6700, 0x7100}},
    {"Home", extended(0x47), 0, {0x4700, 0x4700, 0x7700, kDropped}},
    {"keypad Home", keypad(0x47), 0, {0x4700, 0x4737, 0x7700, kDropped}},
    {"Up", extended(0x48), 0, {0x4800, 0x4800, kDropped, kDropped}},
    {"keypad Up", keypad(0x48), 0, {0x4800, 0x4838, kDropped, kDropped}},
    {"PgUp", extended(0x49), 0, {0x4900, 0x4900, 0x8400, kDropped}},
    {"keypad PgUp", keypad(0x49), 0, {0x4900, 0x4939, 0x8400, kDropped}},
    {"Left", extended(0x4B), 0, {0x4B00, 0x4B00, 0x7300, kDropped}},
    {"keypad Left", keypad(0x4B), 0, {0x4B00, 0x4B34, 0x7300, kDropped}},
    {"Right", extended(0x4D), 0, {0x4D00, 0x4D00, 0x7400, kDropped}},
    {"keypad Right", keypad(0x4D), 0, {0x4D00, 0x4D36, 0x7400, kDropped}},
    {"End", extended(0x4F), 0, {0x4F00, 0x4F00, 0x7500, kDropped}},
    {"keypad End", keypad(0x4F), 0, {0x4F00, 0x4F31, 0x7500, kDropped}},
    {"Down", extended(0x50), 0, {0x5000, 0x5000, kDropped, kDropped}},
    {"keypad Down", keypad(0x50), 0, {0x5000, 0x5032, kDropped, kDropped}},
    {"PgDn", extended(0x51), 0, {0x5100, 0x5100, 0x7600, kDropped}},
    {"keypad PgDn", keypad(0x51), 0, {0x5100, 0x5133, 0x7600, kDropped}},
    {"Ins", extended(0x52), 0, {0x5200, 0x5200, kDropped, kDropped}},
    {"keypad Ins", keypad(0x52), 0, {0x5200, 0x5230, kDropped, kDropped}},
    {"Del", extended(0x53), 0, {0x5300, 0x5300, kDropped, kDropped}},
    {"keypad Del", keypad(0x53), 0, {0x5300, 0x532E, kDropped, kDropped}},
    {"keypad 5", keypad(0x4C), 0, {kDropped, 0x4C35, kDropped, kDropped}},
    {"keypad *", keypad(0x37), 0, {0x372A, 0x372A, kDropped, kDropped}},
    {"keypad -", keypad(0x4A), 0, {0x4A2D, 0x4A2D, kDropped, kDropped}},
    {"keypad +", keypad(0x4E), 0, {0x4E2B, 0x4E2B, kDropped, kDropped}},
    {"keypad /",
     {.scan_code = 0x35, .extended = true, .keypad = true, .character = '/'},
     '/',
     {0x352F, 0x352F, kDropped, kDropped}},
    {"F11", typing(0x57), 0, {kDropped, kDropped, kDropped, kDropped}},
    {"F12", typing(0x58), 0, {kDropped, kDropped, kDropped, kDropped}},
};

TEST(PcKeystroke, TheKeyTable) {
    for (const Row& row : kRows) {
        for (const Column column : {kPlain, kShift, kCtrl, kAlt}) {
            PcKeyPress press = with_column(row.press, column);
            // A row with 0 here has no separate Shift character, so its press keeps the character
            // it came with.
            if (column == kShift && row.shifted_character != 0) {
                press.character = row.shifted_character;
            } else if (column == kCtrl || column == kAlt) {
                press.character = 0; // Ctrl and Alt bring no text
            }
            // Both sides go through hex so that a mismatch, or a key wrongly dropped, can be read
            // straight against the table.
            EXPECT_EQ(hex(pc_keystroke(press)), hex(row.codes[column]))
                << row.key << " " << kColumnNames[column];
        }
    }
}

TEST(PcKeystroke, EveryLetterInEveryColumn) {
    for (char letter = 'a'; letter <= 'z'; ++letter) {
        // The scan code comes from the kit's own ascii_scan_code, so this loop checks that the two
        // agree; the literal codes for A in the table above pin the actual numbers.
        const int scan_code = ascii_scan_code(letter);
        const char upper = static_cast<char>(letter - 'a' + 'A');
        const PcKeyPress plain = typing(scan_code, static_cast<char32_t>(letter));
        PcKeyPress shifted = with_column(plain, kShift);
        shifted.character = static_cast<char32_t>(upper);
        EXPECT_EQ(pc_keystroke(plain), keystroke(scan_code, letter)) << letter;
        EXPECT_EQ(pc_keystroke(shifted), keystroke(scan_code, upper)) << letter;
        // The press carries no character, so the letter has to be found from the scan code alone.
        // The low byte is the letter's place in the alphabet: g gives 'g' - 'a' + 1 = 7, and with
        // scan code 0x22 the code is 0x2207.
        EXPECT_EQ(pc_keystroke(with_column(typing(scan_code), kCtrl)),
                  keystroke(scan_code, letter - 'a' + 1))
            << letter;
        EXPECT_EQ(pc_keystroke(with_column(typing(scan_code), kAlt)), keystroke(scan_code, 0))
            << letter;
    }
}

TEST(PcKeystroke, TheDigitRowAndTheFunctionKeys) {
    // In the order of the keys, not of the values: 1 is scan code 0x02 and 0 comes last, at 0x02 +
    // 9 = 0x0B. The loop stops at 10 to leave out the terminator.
    const char digits[] = "1234567890";
    for (int i = 0; i < 10; ++i) {
        const int scan_code = 0x02 + i;
        EXPECT_EQ(pc_keystroke(typing(scan_code, static_cast<char32_t>(digits[i]))),
                  keystroke(scan_code, digits[i]))
            << digits[i];
        // Alt with a digit does not keep the key's scan code but has a run of its own, from 0x7800
        // for 1 to 0x8100 for 0.
        EXPECT_EQ(pc_keystroke(with_column(typing(scan_code), kAlt)), keystroke(0x78 + i, 0))
            << "Alt+" << digits[i];
        // Ctrl+2 types NUL and Ctrl+6 the record separator; the other digits fit no code.
        const std::optional<std::uint16_t> ctrl = digits[i] == '2'   ? keystroke(0x03, 0x00)
                                                  : digits[i] == '6' ? keystroke(0x07, 0x1E)
                                                                     : kDropped;
        EXPECT_EQ(hex(pc_keystroke(with_column(typing(scan_code), kCtrl))), hex(ctrl))
            << "Ctrl+" << digits[i];

        // F1 to F10 hold four runs of ten. For F10, i is 9: 0x44 plain, 0x5D with Shift, 0x67 with
        // Ctrl and 0x71 with Alt. The Shift, Ctrl and Alt runs follow on from one another without
        // a gap.
        const int f_scan_code = 0x3B + i;
        EXPECT_EQ(pc_keystroke(typing(f_scan_code)), keystroke(f_scan_code, 0)) << "F" << i + 1;
        EXPECT_EQ(pc_keystroke(with_column(typing(f_scan_code), kShift)), keystroke(0x54 + i, 0));
        EXPECT_EQ(pc_keystroke(with_column(typing(f_scan_code), kCtrl)), keystroke(0x5E + i, 0));
        EXPECT_EQ(pc_keystroke(with_column(typing(f_scan_code), kAlt)), keystroke(0x68 + i, 0));
    }
    // The two keys after 0 carry on the Alt run of the digits, which ended at 0x8100.
    EXPECT_EQ(pc_keystroke(with_column(typing(0x0C), kAlt)), 0x8200) << "Alt+-";
    EXPECT_EQ(pc_keystroke(with_column(typing(0x0D), kAlt)), 0x8300) << "Alt+=";
}

TEST(PcKeystroke, NumLockTurnsTheKeypadToDigitsAndShiftBack) {
    // One press is changed step by step, and Num Lock stays on from here to the end of the keypad
    // part.
    PcKeyPress home = keypad(0x47);
    home.num_lock = true;
    EXPECT_EQ(pc_keystroke(home), 0x4737);
    home.shift = true;
    EXPECT_EQ(pc_keystroke(home), 0x4700);
    // Shift is let go first so that Ctrl is tried alone: it gives Ctrl+Home even with Num Lock on,
    // not a digit.
    home.shift = false;
    home.ctrl = true;
    EXPECT_EQ(pc_keystroke(home), 0x7700);

    PcKeyPress extended_home = extended(0x47);
    extended_home.num_lock = true;
    EXPECT_EQ(pc_keystroke(extended_home), 0x4700) << "the extended keys ignore Num Lock";
}

// The high byte follows the key pressed and the low byte what the layout types, in code page 437:
// é is 0x82 there, so on the 2 key (0x03) it gives 0x0382. Ctrl follows the layout too: z typed on
// the Y key is letter 26, hence 0x151A. Alt has no use for the character and gives 0x1500.
TEST(PcKeystroke, TypedCharactersComeFromTheLayout) {
    struct Case {
        const char* what;
        PcKeyPress press;
        std::optional<std::uint16_t> code;
    };
    // Scan code 0 means that the key is not known. An ASCII character then borrows its US key, so
    // x gets 0x2D; é has none to borrow and keeps a high byte of 0.
    const Case cases[] = {
        {"é on the 2 key", typing(0x03, U'é'), 0x0382},
        {"ü on the [ key", typing(0x1A, U'ü'), 0x1A81},
        {"£ with Shift on the 3 key",
         {.scan_code = 0x04, .shift = true, .character = U'£'},
         0x049C},
        {"€, which code page 437 lacks", typing(0x12, U'€'), kDropped},
        {"z on the Y key", typing(0x15, 'z'), 0x157A},
        {"Caps Lock's capital", typing(0x1E, 'A'), 0x1E41},
        {"a character with no key of its own: its US key", typing(0, 'x'), 0x2D78},
        {"a character outside ASCII with no key", typing(0, U'é'), 0x0082},
        {"a control character as text is never Esc", typing(0, 0x1B), kDropped},
        {"DEL as text", typing(0, 0x7F), kDropped},
        {"Ctrl on the Y key typing z", {.scan_code = 0x15, .ctrl = true, .character = 'z'}, 0x151A},
        {"Alt on the Y key typing z", {.scan_code = 0x15, .alt = true, .character = 'z'}, 0x1500},
        {"Ctrl with a layout letter outside ASCII: the US letter",
         {.scan_code = 0x1E, .ctrl = true, .character = U'ф'},
         0x1E01},
        {"Ctrl+Shift+letter", {.scan_code = 0x22, .shift = true, .ctrl = true}, 0x2207},
        {"Ctrl+Alt+letter is Alt+letter", {.scan_code = 0x22, .ctrl = true, .alt = true}, 0x2200},
        {"Ctrl+[ fits no code here, and is never Esc", {.scan_code = 0x1A, .ctrl = true}, kDropped},
        {"Ctrl+]", {.scan_code = 0x1B, .ctrl = true}, 0x1B1D},
        {"Ctrl+backslash", {.scan_code = 0x2B, .ctrl = true}, 0x2B1C},
        {"Ctrl+-", {.scan_code = 0x0C, .ctrl = true}, 0x0C1F},
        {"Ctrl+Shift+2 (Ctrl+@)", {.scan_code = 0x03, .shift = true, .ctrl = true}, 0x0300},
        {"Ctrl+;", {.scan_code = 0x27, .ctrl = true}, kDropped},
        {"Alt+;", {.scan_code = 0x27, .alt = true}, kDropped},
        {"Alt+keypad digit",
         {.scan_code = 0x47, .keypad = true, .alt = true, .num_lock = true},
         kDropped},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(hex(pc_keystroke(c.press)), hex(c.code)) << c.what;
    }
}

TEST(PcKeystroke, KeysThatFitNoCodeAreDropped) {
    // Shift, Ctrl, Alt, Caps Lock, Num Lock, Scroll Lock, the ISO key, an unknown key.
    for (const int scan_code : {0x2A, 0x36, 0x1D, 0x38, 0x3A, 0x45, 0x46, 0x56, 0}) {
        // The modifier keys are tried under their own flag as well, as when Shift is reported with
        // Shift already down.
        for (const Column column : {kPlain, kShift, kCtrl, kAlt}) {
            // An empty optional equals no code at all, so a press delivering 0x0000 would fail
            // here rather than pass as dropped.
            EXPECT_EQ(pc_keystroke(with_column(typing(scan_code), column)), kDropped)
                << std::hex << scan_code << " " << kColumnNames[column];
        }
    }
}

} // namespace
} // namespace ca32k
