/*
 * Saves the screen under the first free number: an exclusive create claims the name, then the PNG
 * writer reopens that path and fills it. Success or failure is told by one line on standard error
 * and by the return value.
 */
#include "platform/screenshot.h"

#include "platform/screen_files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace ca32k {

namespace {
constexpr int kLargestNumber = 9999;
}

bool save_screenshot(const FrameView& screen) {
    for (int number = 1; number <= kLargestNumber; ++number) {
        char name[32];
        std::snprintf(name, sizeof name, "ca32k-%04d.png", number);
        // Creating the file exclusively claims the name even against another program.
        const int fd = open(name, O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (fd < 0) {
            // Only a taken name moves the search on; any other error ends it at once instead of
            // recurring for up to 9999 names.
            if (errno == EEXIST) {
                continue;
            }
            std::fprintf(stderr, "ca32k: cannot save %s: %s\n", name, std::strerror(errno));
            return false;
        }
        close(fd);
        std::string error;
        if (!write_png_screen(name, screen, error)) {
            // The claimed file is empty or partly written by now; left behind, it would use up its
            // number.
            std::remove(name);
            std::fprintf(stderr, "ca32k: %s\n", error.c_str());
            return false;
        }
        std::fprintf(stderr, "ca32k: saved %s\n", name);
        return true;
    }
    std::fprintf(stderr,
                 "ca32k: no free name for a screenshot (ca32k-0001.png to ca32k-%04d.png)\n",
                 kLargestNumber);
    return false;
}

} // namespace ca32k
