/*
 * Saves a screen as a PNG under the first free number in the current directory and reports the
 * outcome on stderr. The name is claimed by creating an empty file, which write_png_screen then
 * opens again by name and fills.
 */
#include "platform/kit/screenshot.h"

#include "platform/kit/screen_files.h"
#include "platform/pc/program_name.h"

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
    const char* program = program_name();
    for (int number = 1; number <= kLargestNumber; ++number) {
        char name[32];
        std::snprintf(name, sizeof name, "ca32k-%04d.png", number);
        // Creating the file exclusively claims the name even against another program.
        const int fd = open(name, O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (fd < 0) {
            // Just a taken name moves on to the next number; another error, such as a directory
            // without write permission, ends the search.
            if (errno == EEXIST) {
                continue;
            }
            std::fprintf(stderr, "%s: cannot save %s: %s\n", program, name, std::strerror(errno));
            return false;
        }
        close(fd);
        std::string error;
        if (!write_png_screen(name, screen, error)) {
            // Gives the claimed number back instead of leaving an empty or partial file under it.
            std::remove(name);
            std::fprintf(stderr, "%s: %s\n", program, error.c_str());
            return false;
        }
        std::fprintf(stderr, "%s: saved %s\n", program, name);
        return true;
    }
    std::fprintf(stderr, "%s: no free name for a screenshot (ca32k-0001.png to ca32k-%04d.png)\n",
                 program, kLargestNumber);
    return false;
}

} // namespace ca32k
