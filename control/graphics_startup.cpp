#include "control/graphics_startup.h"

#include "display/graphics_layer.h"
#include "platform/console.h"
#include "platform/process.h"
#include "system/globals.h"

#include <cstdint>
#include <string>

namespace ca32k {

namespace {

constexpr const char* kMenu[] = {
    "\n",
    "╔═Select Video Mode:═════╗\n",
    "║ [ 1 ] ... 320x200x32K  ║\n",
    "║ [ 2 ] ... 640x480x32K  ║\n",
    "║ [ 3 ] ... 800x600x32K  ║\n",
    "╚════════════════════════╝\n\n>",
};

constexpr int kDriverModeForChoice[] = {0, 3, 4}; // for vmode 1, 2, 3

constexpr int kInvalidChoiceExitCode = 255;
constexpr int kGraphicsFailureExitCode = 1;

} // namespace

int DetectVGA32k() {
    if (vmode == -1) {
        for (const char* text : kMenu) {
            console_write(text);
        }
        int answer = 0;
        if (console_read_menu_answer(answer)) {
            vmode = static_cast<std::int16_t>(static_cast<std::uint16_t>(answer & 0xFFFF));
        }
    }
    if (vmode < 1 || vmode > 3) {
        exit_process(kInvalidChoiceExitCode);
    }
    return kDriverModeForChoice[vmode - 1];
}

int init_graphics() {
    installuserdriver("Svga32k", DetectVGA32k);
    registerfarbgidriver(Svga32k_fdriver);
    initgraph(&GDriver, &GMode, "");
    Errorcode = static_cast<std::int16_t>(graphresult());
    if (Errorcode == 0) {
        return 0;
    }
    restorecrtmode();
    const std::string message = std::string("Graphics error: ") + grapherrormsg(Errorcode) + "\n";
    console_write(message.c_str());
    console_write("Press any key to halt:");
    console_read_key();
    exit_process(kGraphicsFailureExitCode);
}

} // namespace ca32k
