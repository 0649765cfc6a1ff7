// Whether the terminal TERM names can show the picture. A dumb terminal (TERM=dumb), or one
// that is not named at all (TERM unset or empty), cannot be assumed to take the alternate
// screen, cursor moves or colours.
#pragma once

#include <string>

namespace ca32k {

// `term` is TERM's value, null when unset. False with `why` for a terminal that cannot.
bool terminal_can_show_picture(const char* term, std::string& why);

} // namespace ca32k
