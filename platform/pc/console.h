// The text console: output that shows at once, the read of the mode menu's answer, one key read
// without echo.
#pragma once

namespace ca32k {

// Writes text (UTF-8) to standard output and flushes it.
void console_write(const char* text);

// Reads the mode menu's answer from standard input: one decimal integer by the menu's rules
// (read_menu_answer in platform/pc/console_number.h). Returns false, storing nothing, when no
// digit comes or input ends first. The rest of the answer's line is taken too, unused, through
// its line end (up to a bound), and nothing past it: none of the line reaches the shell after
// the program. On a terminal left in non-canonical mode without its CR-to-NL translation, CR
// ends the line too; on one whose signals are off, its interrupt character (Ctrl+C) raises
// SIGINT, as the terminal would have.
bool console_read_menu_answer(int& value);

// Waits for one key, without echo and without waiting for Enter, and discards it. On a
// terminal, what was typed before is dropped first and the key is read whole (all the bytes of
// an escape sequence), so that no piece of it reaches the shell; otherwise one byte is read.
// Returns at end of input as well.
void console_read_key();

} // namespace ca32k
