/*
 * Judges TERM by its text alone, refusing a few values and letting any other name through.
 */
#include "platform/terminal/terminal_type.h"

#include <string_view>

namespace ca32k {

bool terminal_can_show_picture(const char* term, std::string& why) {
    if (term == nullptr) {
        why = "TERM is not set: the terminal cannot be told how to show the picture";
        return false;
    }
    // Must follow the null check: building a string_view from a null pointer is undefined.
    const std::string_view name = term;
    if (name.empty()) {
        why = "TERM is empty: the terminal cannot be told how to show the picture";
        return false;
    }
    // Matches the whole name, so "dumb-x" passes, with `why` left untouched.
    if (name == "dumb") {
        why = "TERM=dumb: the terminal cannot show the picture";
        return false;
    }
    return true;
}

} // namespace ca32k
