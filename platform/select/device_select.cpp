#include "platform/select/device_select.h"

#include "platform/pc/graphics.h"
#include "platform/pc/setting_words.h"

#include <cstdio>
#include <cstdlib>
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
    if (device.left_out != nullptr) {
        std::fprintf(stderr, "ca32k: %s\n", device.left_out);
        error = grNotDetected;
        return nullptr;
    }
    return device.open(screen, error);
}

bool possible(const BuiltDevice& device) {
    return device.possible != nullptr && device.possible();
}

enum class DeviceChoice { automatic, window, terminal };

constexpr SettingWord<DeviceChoice> kDeviceWords[] = {
    {"auto", DeviceChoice::automatic},
    {"sdl", DeviceChoice::window},
    {"terminal", DeviceChoice::terminal},
};

} // namespace

std::unique_ptr<Device> open_display_device(const FrameView& screen, int& error) {
    std::string message;
    const std::optional<DeviceChoice> choice =
        read_setting_word("CA32K_DEVICE", std::getenv("CA32K_DEVICE"), kDeviceWords, message);
    if (!choice) {
        std::fprintf(stderr, "ca32k: %s\n", message.c_str());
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
    for (const BuiltDevice* device : {&kWindow, &kTerminal}) {
        if (possible(*device)) {
            return open_device(*device, screen, error);
        }
    }
    error = grNotDetected;
    return nullptr;
}

} // namespace ca32k
