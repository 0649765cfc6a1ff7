#include "control/graphics_startup.h"

#include "display/graphics_layer.h"
#include "platform/pc/console.h"
#include "platform/pc/process.h"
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

// try_init_graphics's detect routine: a choice outside 1-3 is noted and answered as no mode,
// so that initgraph fails before it changes anything.
bool choice_refused = false;
int detect_without_ending() {
    const int mode = choose_driver_mode();
    choice_refused = mode < 0;
    return mode;
}

// init_graphics's steps with `detect` as the driver's detect routine: 0 once graphics mode is
// on, else the exit code after the failure's message and key.
int enter_graphics(DetectRoutine detect) {
    choice_refused = false;
    installuserdriver("Svga32k", detect);
    registerfarbgidriver(Svga32k_fdriver);
    initgraph(&GDriver, &GMode, "");
    Errorcode = static_cast<std::int16_t>(graphresult());
    if (choice_refused) {
        return kInvalidChoiceExitCode; // as DetectVGA32k ends the process: nothing shown
    }
    if (Errorcode == 0) {
        return 0;
    }
    restorecrtmode();
    const std::string message = std::string("Graphics error: ") + grapherrormsg(Errorcode) + "\n";
    console_write(message.c_str());
    console_write("Press any key to halt:");
    console_read_key();
    return kGraphicsFailureExitCode;
}

} // namespace

int choose_driver_mode() {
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
        return -1;
    }
    return kDriverModeForChoice[vmode - 1];
}

int DetectVGA32k() {
    const int mode = choose_driver_mode();
    if (mode < 0) {
        exit_process(kInvalidChoiceExitCode);
    }
    return mode;
}

int init_graphics() {
    const int code = enter_graphics(DetectVGA32k);
    if (code != 0) {
        exit_process(code);
    }
    return 0;
}

int try_init_graphics() {
    return enter_graphics(detect_without_ending);
}

} // namespace ca32k
