#include "control/front.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace ca32k {

FrontRequest front_request(int argc, const char* const* argv) {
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

const char* const kUsageText =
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
    "Settings (environment):\n"
    "  CA32K_DEVICE    auto (default: a window on a desktop, else the terminal),\n"
    "                  sdl or terminal\n"
    "  CA32K_RATE      generations a second, 0.1 to 1000000 (default 60), or max\n"
    "                  (flat out)\n"
    "  CA32K_NEW_PATTERN  a new pattern every so many minutes, 0 (default: never)\n"
    "                  to 1440, as if the space bar were pressed\n"
    "  CA32K_RECIPE    whether the program ends with F9's line for the last screen\n"
    "                  on standard error: auto (default: when it is a terminal),\n"
    "                  1 always or 0 never\n"
    "  CA32K_SWEEP     auto (default: the row engine where it applies) or\n"
    "                  reference (the per-cell sweep); the pictures are the same\n"
    "  CA32K_SCALE     the window's scale: auto (default: the largest whole scale\n"
    "                  where it is at least three quarters of fit's size, else\n"
    "                  fit), integer (the largest whole scale), fit (the largest\n"
    "                  that keeps the shape) or 1 to 64; the screen, screenshots\n"
    "                  and renders stay as they are\n"
    "  CA32K_COLORS    truecolor or 256: the terminal's colours, where it does not\n"
    "                  say (default: truecolor where COLORTERM or TERM tell of it,\n"
    "                  else 256)\n"
    "  CA32K_GRAPHICS  the terminal's picture: auto (default: kitty or sixel where\n"
    "                  the terminal has them, else half blocks), kitty, sixel or\n"
    "                  blocks\n"
    "  SDL_VIDEODRIVER the window's video driver (default: x11 where DISPLAY is\n"
    "                  set, else wayland where WAYLAND_DISPLAY is)\n"
    "  SDL_RENDER_DRIVER  the window's renderer, e.g. opengl or software (default:\n"
    "                  the GPU's, else the window's own surface)\n"
    "  XSCREENSAVER_WINDOW  the window to draw in, set by xscreensaver\n"
    "  TERM            the terminal's kind: dumb or unset, no picture\n"
    "A CA32K_ value not listed is named on standard error, and graphics start-up\n"
    "fails.\n"
    "\n"
    "Exit codes: 0 after Esc, 1 when graphics cannot start, 255 for a mode choice\n"
    "outside 1 to 3.\n";

const char* const kVersionText = "ca32k " CA32K_VERSION "\n";

int print_front_text(const char* text) {
    errno = 0;
    if (std::fputs(text, stdout) != EOF && std::fflush(stdout) == 0 && std::ferror(stdout) == 0) {
        return 0;
    }
    std::fprintf(stderr, "ca32k: cannot write standard output: %s\n",
                 std::strerror(errno != 0 ? errno : EIO));
    return 1;
}

} // namespace ca32k
