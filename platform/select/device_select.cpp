/*
 * Opens the device that the setting names or, on automatic, the first one that can work here. What
 * the build contains is settled at compile time in two constant records, so the selection itself
 * needs no conditional compilation. A named device is opened without asking whether it is
 * possible; only the automatic choice asks first.
 */
#include "platform/select/device_select.h"

#include "platform/pc/graphics.h"
#include "platform/pc/program_name.h"
#include "platform/pc/settings.h"

#include <cstdio>
#include <iterator>
#include <optional>
#include <string>

#ifdef CA32K_WITH_SDL
#include "platform/sdl/sdl_device.h"
#endif
#ifdef CA32K_WITH_TERMINAL
#include "platform/terminal/terminal_device.h"
#endif

namespace ca32k {

namespace {

// A device as this build has it: its opening and whether it can show the screen here, or, when
// the build left it out, what the user is told.
struct BuiltDevice {
    std::unique_ptr<Device> (*open)(const FrameView& screen, int& error);
    bool (*possible)();
    const char* left_out; // null when built
};

#ifdef CA32K_WITH_SDL
constexpr BuiltDevice kWindow{open_sdl_device, sdl_display_present, nullptr};
#else
constexpr BuiltDevice kWindow{nullptr, nullptr,
                              "this build has no window device (built without SDL)"};
#endif
#ifdef CA32K_WITH_TERMINAL
constexpr BuiltDevice kTerminal{open_terminal_device, terminal_device_possible, nullptr};
#else
constexpr BuiltDevice kTerminal{nullptr, nullptr,
                                "this build has no terminal device (built with "
                                "CA32K_WITH_TERMINAL=OFF)"};
#endif

std::unique_ptr<Device> open_device(const BuiltDevice& device, const FrameView& screen,
                                    int& error) {
    // A device left out of the build has a null `open`, so this return must come before the call
    // below.
    if (device.left_out != nullptr) {
        std::fprintf(stderr, "%s: %s\n", program_name(), device.left_out);
        error = grNotDetected;
        return nullptr;
    }
    return device.open(screen, error);
}

// A device left out of the build counts as not possible, so the automatic choice passes over it
// without printing its message.
bool possible(const BuiltDevice& device) {
    return device.possible != nullptr && device.possible();
}

enum class DeviceChoice { automatic, window, terminal };

constexpr const Setting& kDevice = setting("CA32K_DEVICE");
// Its words' choices: auto, sdl, terminal.
constexpr DeviceChoice kDeviceChoices[] = {DeviceChoice::automatic, DeviceChoice::window,
                                           DeviceChoice::terminal};
// Only the count is checked here; the order of the choices must be kept in step with the words by
// hand.
static_assert(std::size(kDeviceChoices) == word_count(kDevice));

} // namespace

std::unique_ptr<Device> open_display_device(const FrameView& screen, int& error) {
    const std::optional<DeviceChoice> choice = read_setting_word_or_report(kDevice, kDeviceChoices);
    if (!choice) {
        error = grError;
        return nullptr;
    }
    switch (*choice) {
    case DeviceChoice::window:
        return open_device(kWindow, screen, error);
    case DeviceChoice::terminal:
        return open_device(kTerminal, screen, error);
    case DeviceChoice::automatic:
        break;
    }
    // The window comes first, so it wins where both are possible. If its opening then fails, that
    // result is returned and the terminal is not tried.
    for (const BuiltDevice* device : {&kWindow, &kTerminal}) {
        if (possible(*device)) {
            return open_device(*device, screen, error);
        }
    }
    error = grNotDetected;
    return nullptr;
}

} // namespace ca32k
