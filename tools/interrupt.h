// Ctrl+C (SIGINT) and SIGTERM asking the tool to stop. The signal sets a flag, which the run looks
// at between generations and every wait of the tool looks at while it waits, so that everything
// written so far can be finished properly; blocking calls are interrupted by it, not restarted.
// Should that take longer than kLastResortSeconds, or a second signal come, the process group
// of the tool's child (ffmpeg) is killed and the process ends by the signal at once.
#pragma once

#include <sys/types.h>

namespace ca32k {

constexpr unsigned kLastResortSeconds = 10;

void catch_interrupts();

// The signal that asked to stop, 0 while none has.
int interrupt_signal();

// The process group killed when the process has to end at once; 0: none.
void end_along_with_process(pid_t group);

} // namespace ca32k
