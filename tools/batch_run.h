// A batch of seeds (--seed A-B or A,B,...): one child process a seed -- this program again,
// started without a shell, since the system is plain functions over process-wide globals and
// so one run a process -- at most --jobs of them at a time. Their standard output comes in seed
// order, each line after "seed N ", and their messages likewise ("ca32k-render: seed N: ...");
// one progress bar shows the whole batch. A signal that stops the program is passed on to the
// children, each of which stops as it would alone; after a child fails no other is started.
#pragma once

#include "tools/render_options.h"

#include <string>
#include <vector>

namespace ca32k {

// The command line of the child for `seed`: every option of the batch, each name with the seed
// in place of its %d, --quiet unless `talkative` (the first seed tells of the video's scale or
// a large GIF, the others do not), and its progress on descriptor 3.
std::vector<std::string> child_arguments(const RenderOptions& options, long seed, bool talkative);

// The cores this process may run on.
int available_cores();

// Runs the batch; returns the program's exit code: 0 when every seed was rendered, else that of
// the first child that failed, or 128 + the signal that stopped it.
int run_batch(const RenderOptions& options);

} // namespace ca32k
