// The console of the web page: output goes to the text panel, input comes from the keys typed
// on the page.
#include "platform/pc/console.h"

#include "platform/pc/console_number.h"
#include "platform/web/console_input.h"
#include "platform/web/web_page.h"

#include <deque>
#include <string>

namespace ca32k {

namespace {

std::string typed_line;                 // typed since the last Enter, not yet readable
std::deque<unsigned char> entered_text; // lines handed over with Enter, not yet read
bool awaiting_any_key = false;
bool any_key_pressed = false;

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
        typed_line += '\n';
        entered_text.insert(entered_text.end(), typed_line.begin(), typed_line.end());
        typed_line.clear();
    } else if (event.key == "Backspace") {
        erase_last_character(typed_line);
    } else if (event.key == "Tab") {
        typed_line += '\t';
    } else if (!event.ctrl && !event.alt && web_key_character(event.key) != 0) {
        typed_line += event.key;
    }
}

} // namespace ca32k
