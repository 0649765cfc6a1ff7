/*
 * Decides whether the command line asks only for a text, builds that text and prints it, all
 * without touching graphics. The entry point calls front_request first; for help or version it
 * hands the text to print_front_text and returns the result as the exit code. The usage text is
 * two fixed parts with lines generated from the settings table between them.
 */
#include "control/front.h"

#include "platform/pc/program_name.h"
#include "platform/pc/settings.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace ca32k {

FrontRequest front_request(int argc, const char* const* argv) {
    // Starts at 1 to skip the program's name; the first match returns, so a later request has no
    // effect.
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--help") {
            return FrontRequest::help;
        }
        if (argument == "--version") {
            return FrontRequest::version;
        }
    }
    return FrontRequest::run;
}

namespace {

const char* const kUsageStart =
    "Usage: ca32k [/G] [/Rseed] [/Vmode] [/Wfactor]\n"
    "A 32,768-colour cellular-automaton display.\n"
    "\n"
    "  /G         start in grey\n"
    "  /Rseed     the random seed (default 1; its low 16 bits count)\n"
    "  /Vmode     1 320x200, 2 640x480, 3 800x600; without it a menu asks\n"
    "  /Wfactor   the window factor: 0 (default) sweeps the whole screen, up to 0.9\n"
    "             a smaller window around the centre\n"
    "  --help     this text\n"
    "  --version  the version\n"
    "Letters in either case; of a repeated option the first counts; anything\n"
    "else is ignored.\n"
    "\n"
    "Keys: Esc ends the program; G or g switches between colour and grey and\n"
    "starts a new pattern; any other key starts a new pattern; Pause holds the\n"
    "program until pressed again. F11 switches between full screen and a window,\n"
    "F12 saves the screen as the next free ca32k-NNNN.png, F9 prints the\n"
    "ca32k-render command that makes the screen again (in a terminal once the\n"
    "program has ended).\n"
    "\n"
    "Settings (environment):\n";

const char* const kUsageEnd =
    "A CA32K_ value not listed is named on standard error, and graphics start-up\n"
    "fails.\n"
    "\n"
    "Exit codes: 0 after Esc, 1 when graphics cannot start, 255 for a mode choice\n"
    "outside 1 to 3.\n";

} // namespace

std::string usage_text() {
    std::string text = kUsageStart;
    // Entries without the ca32k flag are left out; the rest appear in table order.
    for (const Setting& entry : kSettings) {
        if (entry.ca32k) {
            text += setting_help(entry);
        }
    }
    return text + kUsageEnd;
}

// Joined by the preprocessor's literal concatenation, so CA32K_VERSION must be defined as a quoted
// string.
const char* const kVersionText = "ca32k " CA32K_VERSION "\n";

int print_front_text(const std::string& text) {
    // Cleared so that a stale error from earlier calls is not reported as the reason for this
    // failure.
    errno = 0;
    // fputs may only fill the buffer; a full disk can show up first at fflush, so success needs
    // both, and a clear error flag on the stream.
    if (std::fputs(text.c_str(), stdout) != EOF && std::fflush(stdout) == 0 &&
        std::ferror(stdout) == 0) {
        return 0;
    }
    // EIO stands in when the failure left errno at 0, so the message still gives a reason.
    std::fprintf(stderr, "%s: cannot write standard output: %s\n", program_name(),
                 std::strerror(errno != 0 ? errno : EIO));
    return 1;
}

} // namespace ca32k
