// Reading one character of UTF-8 text, as the devices with real key events get their typed
// characters (a window's text input, a web page's KeyboardEvent.key).
#pragma once

#include <cstddef>
#include <string_view>

namespace ca32k {

struct Utf8Character {
    char32_t code = 0;
    std::size_t length = 0; // bytes it takes; 0 when there is none
};

// The character `text` begins with. None (length 0, code 0) when the text is empty, begins with
// a byte no character begins with, or is cut short within the first character.
Utf8Character first_utf8_character(std::string_view text);

} // namespace ca32k
