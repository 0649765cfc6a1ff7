#include "platform/terminal/terminal_size.h"

#include <algorithm>
#include <sys/ioctl.h>

namespace ca32k {

std::optional<TerminalSize> read_terminal_size(int fd) {
    winsize size{};
    if (ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) {
        return std::nullopt;
    }
    // Pixels for the cells kept, so that a cell stays as large as the terminal says.
    const int columns = std::min<int>(size.ws_col, kMostColumns);
    const int rows = std::min<int>(size.ws_row, kMostRows);
    return TerminalSize{columns, rows, size.ws_xpixel * columns / size.ws_col,
                        size.ws_ypixel * rows / size.ws_row};
}

} // namespace ca32k
