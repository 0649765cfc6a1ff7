// Key presses that reach the web console while the page shows text: they answer the mode menu
// as standard input would, and end the wait for one key.
#pragma once

#include "platform/web/web_keys.h"

namespace ca32k {

// As on a terminal: characters collect in a line that Backspace edits and Enter hands over to
// the reader, Enter itself as '\n', each echoed on the panel (and erased by Backspace) as it is
// typed; what is not read yet is bounded as a terminal bounds it. While one key is awaited,
// any key but a modifier alone ends the wait, with no echo.
void console_key_pressed(const WebKeyEvent& event);

} // namespace ca32k
