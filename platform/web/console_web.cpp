// The console of the web page: output goes to the text panel, input comes from the keys typed
// on the page.
#include "platform/pc/console.h"

#include "platform/pc/console_number.h"
#include "platform/web/console_input.h"
#include "platform/web/web_page.h"

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

namespace ca32k {

namespace {

// What was typed and not read yet, as a terminal holds it: at most this many bytes, the last
// place kept for Enter; characters beyond are dropped.
constexpr std::size_t kMostUnreadBytes = 4096;

std::string typed_line;                 // typed since the last Enter, not yet readable
std::deque<unsigned char> entered_text; // lines handed over with Enter, not yet read
bool awaiting_any_key = false;
bool any_key_pressed = false;

std::size_t unread_bytes() {
    return typed_line.size() + entered_text.size();
}

// Into the typed line and, as a terminal echoes it, onto the panel.
void type_text(std::string_view text) {
    if (unread_bytes() + text.size() >= kMostUnreadBytes) {
        return;
    }
    typed_line += text;
    page::write_console(std::string(text).c_str());
}

int next_byte() {
    while (entered_text.empty()) {
        page::wait_for_input();
    }
    const int byte = entered_text.front();
    entered_text.pop_front();
    return byte;
}

void erase_last_character(std::string& text) {
    while (!text.empty() && (static_cast<unsigned char>(text.back()) & 0xC0) == 0x80) {
        text.pop_back(); // continuation bytes of a UTF-8 character
    }
    if (!text.empty()) {
        text.pop_back();
    }
}

} // namespace

void console_write(const char* text) {
    page::write_console(text);
}

bool console_read_menu_answer(int& value) {
    return read_menu_answer(next_byte, value);
}

// A terminal without line editing hands over what was typed before, a byte at a time.
void console_read_key() {
    if (!entered_text.empty()) {
        entered_text.pop_front();
        return;
    }
    if (!typed_line.empty()) {
        typed_line.erase(0, 1);
        return;
    }
    awaiting_any_key = true;
    any_key_pressed = false;
    while (!any_key_pressed) {
        page::wait_for_input();
    }
    awaiting_any_key = false;
}

void console_key_pressed(const WebKeyEvent& event) {
    if (awaiting_any_key) {
        any_key_pressed = any_key_pressed || !web_modifier_key(event.code);
        return;
    }
    if (event.key == "Enter") {
        if (unread_bytes() < kMostUnreadBytes) {
            typed_line += '\n';
            page::write_console("\n");
            entered_text.insert(entered_text.end(), typed_line.begin(), typed_line.end());
            typed_line.clear();
        }
    } else if (event.key == "Backspace") {
        if (!typed_line.empty()) {
            erase_last_character(typed_line);
            page::erase_console_character();
        }
    } else if (event.key == "Tab") {
        type_text("\t");
    } else if (!event.ctrl && !event.alt && web_key_character(event.key) != 0) {
        type_text(event.key);
    }
}

} // namespace ca32k
