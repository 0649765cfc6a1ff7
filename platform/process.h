// Ending the process from anywhere in the system.
#pragma once

namespace ca32k {

// Ends the process with the exit code: the open device is closed (restoring whatever it
// changed), output is flushed, and the installed exit handler runs. It never returns.
[[noreturn]] void exit_process(int code);

// The default handler calls std::exit. Tools and tests that run the system in-process
// install one that throws ProcessExit, so the run can be examined after it ends.
using ExitHandler = void (*)(int code);
void set_exit_handler(ExitHandler handler);

struct ProcessExit {
    int code;
};
[[noreturn]] void throw_process_exit(int code);

} // namespace ca32k
