// Ctrl+C (SIGINT) and SIGTERM asking the tool to stop: the signal only sets a flag, which the run
// looks at between generations, so that everything written so far can be finished properly. A
// second signal ends the process at once, as usual.
#pragma once

namespace ca32k {

void catch_interrupts();

// The signal that asked to stop, 0 while none has.
int interrupt_signal();

} // namespace ca32k
