// Key scripts: comma-separated N:KEY, each keystroke due once N sweeps have completed.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace ca32k {

// KEY is a 16-bit keystroke in hex (0x011B) or a name (esc, enter, space, tab, backspace, home,
// end, pgup, pgdn, up, down, left, right, ins, del, f1-f10) or one printable ASCII character,
// the comma included ("5:,"). Returns false and sets `error` to a message naming the bad
// entry, or the generation at which more keys would wait than the keyboard buffer holds (see
// keyboard_overflow).
bool parse_key_script(std::string_view text, std::multimap<std::uint64_t, std::uint16_t>& keys,
                      std::string& error);

// The keyboard buffer holds kKeyboardBufferSize keystrokes, as the PC's did, and a keystroke
// arriving when it is full is lost; the run takes one after each sweep. The first generation at
// which the keys due would not all fit, with `waiting` set to how many would be waiting then;
// nullopt when they always fit.
std::optional<std::uint64_t>
keyboard_overflow(const std::multimap<std::uint64_t, std::uint16_t>& keys, std::uint64_t& waiting);

} // namespace ca32k
