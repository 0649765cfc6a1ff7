#include "platform/pc/graphics.h"

#include "platform/pc/device.h"
#include "platform/pc/driver_image.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/new_pattern.h"
#include "platform/pc/pace.h"
#include "platform/pc/recipe_setting.h"
#include "platform/pc/run.h"
#include "platform/pc/run_record.h"
#include "platform/pc/sweep_count.h"
#include "platform/pc/sweep_setting.h"

#include <cstring>
#include <string>
#include <strings.h>

namespace ca32k {

namespace kernel {
alignas(kFramebufferAlignment) std::uint16_t framebuffer[kRows * kStride];
int width = 0;
int height = 0;
std::uint16_t write_colour = 0;
std::uint16_t draw_colour = 0;
std::uint16_t fill_colour = 0;
} // namespace kernel

namespace {

// The kernel's state besides the framebuffer.
constexpr int kUserDriverNumber = 10; // the first number the kernel gives an installed driver
std::string user_driver_name;         // as passed to installuserdriver, "" when none
DetectRoutine user_driver_detect = nullptr;
bool user_driver_registered = false; // its image was registered: no file needs to be read
int last_error = grOk;
int current_mode = -1;
std::unique_ptr<Device> device;
std::string message_buffer;

constexpr ModeSize kModeSizes[kDriverModeCount] = {
    {320, 200}, {640, 350}, {640, 400}, {640, 480}, {800, 600}};

FrameView frame_of_size(ModeSize size) {
    return {size.width, size.height, kernel::kStride, kernel::pixel_address(0, 0)};
}

void clear_screen() {
    std::memset(kernel::framebuffer, 0, sizeof kernel::framebuffer);
}

bool names_match(const std::string& a, const char* b) {
    return strcasecmp(a.c_str(), b) == 0;
}

// Starts the installed driver in `mode`; the error code, grOk on success.
int start_driver(int mode) {
    if (!user_driver_registered) {
        return grFileNotFound;
    }
    const ModeSize size = driver_mode_size(mode);
    if (size.width == 0) {
        return grInvalidMode;
    }
    if (!read_sweep_setting()) {
        return grError; // a bad setting, named by read_sweep_setting: no hardware is missing
    }
    keyboard_clear();
    reset_sweep_count();
    clear_run_record();
    const RunSetup& run = current_run();
    if (!start_pace(run.rate, run.clock)) {
        return grError; // a bad CA32K_RATE, named by start_pace: no hardware is missing
    }
    if (run.new_pattern_setting && !set_new_pattern_from_environment()) {
        return grError; // a bad CA32K_NEW_PATTERN, named there
    }
    if (run.recipe_setting && !read_recipe_setting()) {
        return grError; // a bad CA32K_RECIPE, named there
    }
    int error = grNotDetected;
    if (run.device != nullptr) {
        device = run.device(frame_of_size(size), error);
    }
    if (device == nullptr) {
        return error;
    }
    current_pace().restart(); // the first generation is due one period after the screen is up
    clear_screen();
    kernel::width = size.width;
    kernel::height = size.height;
    kernel::write_colour = 0;
    current_mode = mode;
    return grOk;
}

} // namespace

ModeSize driver_mode_size(int mode) {
    if (mode < 0 || mode >= kDriverModeCount) {
        return {0, 0};
    }
    return kModeSizes[mode];
}

Device* current_device() {
    return device.get();
}

int installuserdriver(const char* name, DetectRoutine detect) {
    user_driver_name = name;
    user_driver_detect = detect;
    user_driver_registered = false;
    return kUserDriverNumber;
}

int registerfarbgidriver(const void* driver_image) {
    const char* name = driver_image_name(driver_image);
    if (name == nullptr) {
        last_error = grInvalidDriver;
        return grInvalidDriver;
    }
    if (user_driver_name.empty() || !names_match(user_driver_name, name)) {
        last_error = grError;
        return grError;
    }
    user_driver_registered = true;
    return kUserDriverNumber;
}

void initgraph(std::int16_t* graphdriver, std::int16_t* graphmode, const char* path) {
    (void)path; // no driver file is ever read
    if (*graphdriver == 0) {
        const int mode = user_driver_detect != nullptr ? user_driver_detect() : -1;
        if (mode < 0) {
            last_error = grNotDetected;
            *graphdriver = static_cast<std::int16_t>(grNotDetected);
            return;
        }
        *graphdriver = kUserDriverNumber;
        *graphmode = static_cast<std::int16_t>(mode);
    } else if (*graphdriver != kUserDriverNumber || user_driver_detect == nullptr) {
        last_error = grNotDetected;
        *graphdriver = static_cast<std::int16_t>(grNotDetected);
        return;
    }
    if (device != nullptr) {
        restorecrtmode();
    }
    last_error = start_driver(*graphmode);
    if (last_error != grOk) {
        *graphdriver = static_cast<std::int16_t>(last_error);
    }
}

int graphresult() {
    const int code = last_error;
    last_error = grOk;
    return code;
}

const char* grapherrormsg(int code) {
    const std::string driver_file =
        (user_driver_name.empty() ? std::string{} : user_driver_name) + ".BGI)";
    switch (code) {
    case grOk:
        return "No error";
    case grNoInitGraph:
        return "(BGI) graphics not installed";
    case grNotDetected:
        return "Graphics hardware not detected";
    case grFileNotFound:
        message_buffer = "Device driver file not found (" + driver_file;
        return message_buffer.c_str();
    case grInvalidDriver:
        message_buffer = "Invalid device driver file (" + driver_file;
        return message_buffer.c_str();
    case grNoLoadMem:
        return "Not enough memory to load driver";
    case grNoScanMem:
        return "Out of memory in scan fill";
    case grNoFloodMem:
        return "Out of memory in flood fill";
    case grFontNotFound:
        return "Font file not found ()"; // no font is ever loaded, so no file name is known
    case grNoFontMem:
        return "Not enough memory to load font";
    case grInvalidMode:
        return "Invalid graphics mode for selected driver";
    case grError:
        return "Graphics error";
    case grIOerror:
        return "Graphics I/O error";
    case grInvalidFont:
        return "Invalid font file ()";
    case grInvalidFontNum:
        return "Invalid font number";
    case grInvalidPrnInit:
        return "Invalid Printer Initialize";
    case grPrnNotLinked:
        return "Printer Module Not Linked";
    case grInvalidVersion:
        return "Invalid File Version Number";
    default:
        message_buffer =
            "Graphics error (" + std::to_string(static_cast<std::uint16_t>(code)) + ")";
        return message_buffer.c_str();
    }
}

// Back to text mode. The framebuffer keeps its last picture until the next initgraph, so a
// tool can still read the screen the run ended with.
void restorecrtmode() {
    device.reset();
    current_mode = -1;
}

FrameView screen_frame() {
    return frame_of_size({kernel::width, kernel::height});
}

bool in_graphics_mode() {
    return current_mode >= 0;
}

int getmaxx() {
    return kernel::width - 1;
}
int getmaxy() {
    return kernel::height - 1;
}
int getmaxcolor() {
    return kHighestColour;
}

} // namespace ca32k
