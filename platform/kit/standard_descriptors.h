// Descriptors 0, 1 and 2 made to exist before anything opens a file, so that no file, pipe or
// connection of the program (the X server's, a screenshot) can take the place of a standard
// stream that was closed: the programs' entry points call it first thing.
#pragma once

namespace ca32k {

// On each of descriptors 0, 1 and 2 that is closed, opens /dev/null: read-only on 0 and on 1
// (so that writing to a standard output that was closed still fails, with EBADF), write-only on
// 2. Returns false when /dev/null cannot be opened.
bool open_missing_standard_streams();

} // namespace ca32k
