// Ending the process from anywhere in the system.
#pragma once

namespace ca32k {

// Ends the process with the exit code: the open device is closed (restoring whatever it
// changed), output is flushed, and the installed exit handler runs. It never returns.
[[noreturn]] void exit_process(int code);

// The default handler calls std::exit; a host that ends a program its own way (the web page)
// installs another, which must not return either. Tools and tests that run the system in this
// process do not go through here: they use the run loop's result and start_run.
using ExitHandler = void (*)(int code);
void set_exit_handler(ExitHandler handler);

} // namespace ca32k
