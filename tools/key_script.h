// Key scripts: comma-separated N:KEY, each keystroke due once N sweeps have completed.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace ca32k {

// KEY is a 16-bit keystroke in hex (0x011B) or a name (esc, enter, space, tab, backspace, home,
// end, pgup, pgdn, up, down, left, right, ins, del, f1-f10) or one printable ASCII character,
// the comma included ("5:,"). Returns false and sets `error` to a message naming the bad
// entry.
bool parse_key_script(std::string_view text, std::multimap<std::uint64_t, std::uint16_t>& keys,
                      std::string& error);

} // namespace ca32k
