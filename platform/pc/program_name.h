// The running program's name, which heads each of its lines on standard error ("ca32k: ...",
// "ca32k-render: ...") wherever in the platform or the tools the line is made. Each program's
// entry point sets it first thing; "ca32k" until then.
#pragma once

namespace ca32k {

// `name` must outlive the program (a string literal).
void set_program_name(const char* name);

const char* program_name();

} // namespace ca32k
