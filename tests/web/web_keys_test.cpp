/*
 * Checks how a browser key event becomes a PC keystroke, in the stages the conversion goes
 * through. Small builders make an event and switch modifier flags on. A table sends each event
 * through web_key_press and then pc_keystroke and compares the 16-bit result. The other tests look
 * at the parts alone: the scan code and flags of a press, the character in a key value, and which
 * codes name modifier keys.
 */
#include "platform/kit/pc_keyboard.h"
#include "platform/web/web_keys.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

namespace ca32k {
namespace {

// In `keystroke` the scan code is the high byte and the character the low one: 0x2267 is scan code
// 0x22 with 0x67, the letter g. An empty optional means that the press gives no keystroke.
struct Case {
    WebKeyEvent event;
    std::optional<std::uint16_t> keystroke;
};

WebKeyEvent key(std::string_view code, std::string_view key_value) {
    WebKeyEvent event;
    event.code = code;
    event.key = key_value;
    return event;
}
// The event is taken by value and returned, so these builders nest: with_ctrl(shifted(key("KeyA",
// "A"))) has both flags set. They leave `key` as it is, so a case must itself give the value that
// fits the modifiers, "G" with Shift for instance.
WebKeyEvent shifted(WebKeyEvent event) {
    event.shift = true;
    return event;
}
WebKeyEvent with_ctrl(WebKeyEvent event) {
    event.ctrl = true;
    return event;
}
WebKeyEvent with_alt(WebKeyEvent event) {
    event.alt = true;
    return event;
}
WebKeyEvent with_num_lock(WebKeyEvent event) {
    event.num_lock = true;
    return event;
}
// Ctrl and Alt are set too, so the case with "@" on Digit2 shows that alt_graph wins over both:
// 0x0340 keeps the character 0x40 and is neither a Ctrl nor an Alt keystroke.
WebKeyEvent with_alt_graph(WebKeyEvent event) {
    event.ctrl = true; // as Windows reports AltGr
    event.alt = true;
    event.alt_graph = true;
    return event;
}

// Names the failing case, since the table rows have no names of their own: the Ctrl+Shift+A event
// reads KeyA "A" shift ctrl. The parentheses are needed because + binds tighter than ?:.
std::string describe(const WebKeyEvent& event) {
    return std::string(event.code) + " \"" + std::string(event.key) + "\"" +
           (event.shift ? " shift" : "") + (event.ctrl ? " ctrl" : "") + (event.alt ? " alt" : "") +
           (event.num_lock ? " numlock" : "") + (event.alt_graph ? " altgraph" : "");
}

TEST(WebKeys, BrowserPressesGiveThePcKeystrokes) {
    const Case cases[] = {
        {key("Escape", "Escape"), 0x011B},
        {key("KeyG", "g"), 0x2267},
        {shifted(key("KeyG", "G")), 0x2247},
        {key("Digit1", "1"), 0x0231},
        {key("Enter", "Enter"), 0x1C0D},
        {key("NumpadEnter", "Enter"), 0x1C0D},
        {key("Space", " "), 0x3920},
        {key("Tab", "Tab"), 0x0F09},
        {key("Backspace", "Backspace"), 0x0E08},
        {key("ArrowLeft", "ArrowLeft"), 0x4B00},
        {key("Home", "Home"), 0x4700},
        {key("Delete", "Delete"), 0x5300},
        {key("Numpad4", "ArrowLeft"), 0x4B00},                  // Num Lock off: a cursor key
        {with_num_lock(key("Numpad4", "4")), 0x4B34},           // Num Lock on: a digit
        {with_num_lock(key("ArrowLeft", "ArrowLeft")), 0x4B00}, // extended keys ignore Num Lock
        {key("NumpadMultiply", "*"), 0x372A},
        {key("NumpadDivide", "/"), 0x352F},
        {key("F1", "F1"), 0x3B00},
        {shifted(key("F1", "F1")), 0x5400},
        {key("F10", "F10"), 0x4400},
        {with_ctrl(key("KeyA", "a")), 0x1E01},
        {with_ctrl(shifted(key("KeyA", "A"))), 0x1E01},
        {with_alt(key("KeyQ", "q")), 0x1000},
        {with_alt(key("KeyA", "å")), 0x1E00}, // a layout that types with Alt: the key's letter
        {with_alt(key("Digit1", "1")), 0x7800},
        {key("KeyQ", "a"), 0x1061},            // a French layout: the key's place, its letter
        {with_ctrl(key("KeyQ", "a")), 0x1001}, // and with Ctrl, its letter too
        {with_alt_graph(key("Digit2", "@")), 0x0340},
        {key("Digit2", "é"), 0x0382}, // code page 437
        {key("Digit2", "€"), std::nullopt},
        {key("ShiftLeft", "Shift"), std::nullopt},
        {key("ControlRight", "Control"), std::nullopt},
        {key("BracketLeft", "Dead"), std::nullopt},
        {key("Lang1", "Unidentified"), std::nullopt},
        {key("F11", "F11"), std::nullopt},
        {with_alt(key("Escape", "Escape")), std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pc_keystroke(web_key_press(c.event)), c.keystroke) << describe(c.event);
    }
}

// The cursor key and keypad 8 share scan code 0x48, so only the `extended` and `keypad` flags tell
// them apart. Keypad Enter has both flags, and a key without a place on the PC keyboard has scan
// code 0.
TEST(WebKeys, TheKeysPlaceAndKind) {
    const PcKeyPress up = web_key_press(key("ArrowUp", "ArrowUp"));
    EXPECT_EQ(up.scan_code, 0x48);
    EXPECT_TRUE(up.extended);
    EXPECT_FALSE(up.keypad);
    const PcKeyPress keypad_up = web_key_press(key("Numpad8", "ArrowUp"));
    EXPECT_EQ(keypad_up.scan_code, 0x48);
    EXPECT_FALSE(keypad_up.extended);
    EXPECT_TRUE(keypad_up.keypad);
    const PcKeyPress keypad_enter = web_key_press(key("NumpadEnter", "Enter"));
    EXPECT_TRUE(keypad_enter.extended && keypad_enter.keypad);
    EXPECT_EQ(web_key_press(key("IntlBackslash", "<")).scan_code, 0x56);
    EXPECT_EQ(web_key_press(key("Lang1", "Unidentified")).scan_code, 0);
}

// A key value counts as a character only if it is exactly one complete UTF-8 character. Names such
// as "Enter", two letters, an empty value and broken sequences all give 0.
TEST(WebKeys, TheCharacterOfAKeyValue) {
    const std::pair<std::string_view, char32_t> cases[] = {
        {"a", U'a'},     {"é", U'é'}, {"€", U'€'}, {"\U0001F600", U'\U0001F600'},
        {"Enter", 0},    {"", 0},     {"ab", 0},   {"\xC3", 0}, // a cut UTF-8 sequence
        {"\xE2\x82", 0}, {"\xFF", 0},
    };
    for (const auto& [value, character] : cases) {
        EXPECT_EQ(web_key_character(value), character) << value;
    }
}

// Lang1 is among the codes that are not modifiers although it gives no keystroke either: the two
// questions are separate.
TEST(WebKeys, ModifierKeysAreKnown) {
    for (std::string_view code : {"ShiftLeft", "ShiftRight", "ControlLeft", "ControlRight",
                                  "AltLeft", "AltRight", "MetaLeft", "CapsLock", "NumLock"}) {
        EXPECT_TRUE(web_modifier_key(code)) << code;
    }
    for (std::string_view code : {"KeyA", "Enter", "Escape", "F1", "Lang1"}) {
        EXPECT_FALSE(web_modifier_key(code)) << code;
    }
}

} // namespace
} // namespace ca32k
