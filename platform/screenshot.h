// The display's own screenshot key: the screen as it stands saved as the next free numbered
// PNG in the current directory (ca32k-0001.png, ...), never overwriting a file; a line on
// standard error names it.
#pragma once

namespace ca32k {

// Returns false (after a line on standard error) when no file could be written.
bool save_screenshot();

} // namespace ca32k
