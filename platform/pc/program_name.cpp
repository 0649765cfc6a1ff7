/*
 * Keeps one pointer to the name, not a copy of its text.
 */
#include "platform/pc/program_name.h"

namespace ca32k {

namespace {
const char* name_of_program = "ca32k";
}

void set_program_name(const char* name) {
    name_of_program = name;
}

const char* program_name() {
    return name_of_program;
}

} // namespace ca32k
