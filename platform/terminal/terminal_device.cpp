#include "platform/terminal/terminal_device.h"

#include "platform/kit/brightness.h"
#include "platform/kit/screenshot.h"
#include "platform/kit/threaded_device.h"
#include "platform/pc/graphics.h"
#include "platform/pc/program_name.h"
#include "platform/pc/settings.h"
#include "platform/terminal/graphics_probe.h"
#include "platform/terminal/terminal_colours.h"
#include "platform/terminal/terminal_session.h"
#include "platform/terminal/terminal_thread.h"
#include "platform/terminal/terminal_type.h"
#include "platform/terminal/terminal_wake.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <string>
#include <unistd.h>

namespace ca32k {

namespace {

// Flat out, polls hand over a screen at most 30 times a second, which keeps the terminal's
// share of the run small; while the pace holds the program, a generation not yet handed over
// goes after at least a 60th of a second, so that a paced run shows every generation up to 60 a
// second.
constexpr auto kFrameInterval = std::chrono::microseconds(1'000'000 / 30);
constexpr auto kPacedFrameInterval = std::chrono::microseconds(1'000'000 / 60);
// The kitty keyboard protocol query and the graphics queries, then the primary device
// attributes query that every terminal answers: the other answers, if any, come before it.
constexpr char kKittyKeyboardQuery[] = "\x1b[?u";
constexpr char kDeviceAttributesQuery[] = "\x1b[c";

// The sweep's side of the terminal: a copy of the screen goes to the terminal's thread at most
// 30 times a second from polls, and a generation no poll handed over a 60th of a second after
// the last copy while the program waits. The screenshot's read of the screen stays on this
// thread.
class TerminalDevice final : public ThreadedDevice {
  public:
    TerminalDevice(const TerminalPicture& picture, const FrameView& screen)
        : ThreadedDevice(screen), fd_(picture.fd), thread_(picture, handover(), wake_) {}

    bool start(std::string& error) {
        watch_terminal_session(wake_.fd());
        last_stage_ = DeviceClock::now() - kFrameInterval; // the first poll hands over
        return thread_.start(error);
    }

    // The thread ends before the terminal is given back: nothing is drawn after that.
    ~TerminalDevice() override {
        thread_.stop();
        leave_terminal_session();
        close(fd_);
        if (!thread_.notice().empty()) {
            deferred_messages_.insert(0,
                                      std::string(program_name()) + ": " + thread_.notice() + "\n");
        }
        if (!deferred_messages_.empty()) {
            std::fputs(deferred_messages_.c_str(), stderr);
            std::fflush(stderr);
        }
    }

    TerminalDevice(const TerminalDevice&) = delete;
    TerminalDevice& operator=(const TerminalDevice&) = delete;

  private:
    // Asked by the terminal's thread (the terminal hung up), or a signal has given the terminal
    // back for good.
    bool closing() const override {
        return handover().close_requested() || !terminal_session_open();
    }
    bool frame_due(DeviceClock::time_point now) const override {
        return now >= last_stage_ + kFrameInterval;
    }
    DeviceClock::time_point unshown_due() const override {
        return last_stage_ + kPacedFrameInterval;
    }
    void handed_over(DeviceClock::time_point now) override { last_stage_ = now; }
    void wake_thread() override { wake_.wake(); }

    // save_screenshot names the file on standard error. On the terminal that line would land on
    // the picture; it is kept and shown once the terminal is back to text.
    void take_screenshot() override {
        if (isatty(STDERR_FILENO) == 0) {
            save_screenshot(screen());
            return;
        }
        std::FILE* capture = std::tmpfile();
        const int saved_stderr = capture != nullptr ? dup(STDERR_FILENO) : -1;
        if (saved_stderr < 0) {
            if (capture != nullptr) {
                std::fclose(capture);
            }
            save_screenshot(screen());
            wake_.request_redraw(); // the line went onto the picture
            return;
        }
        std::fflush(stderr);
        dup2(fileno(capture), STDERR_FILENO);
        save_screenshot(screen());
        std::fflush(stderr);
        dup2(saved_stderr, STDERR_FILENO);
        close(saved_stderr);
        std::rewind(capture);
        char text[256];
        std::size_t n = 0;
        while ((n = std::fread(text, 1, sizeof text, capture)) > 0) {
            deferred_messages_.append(text, n);
        }
        std::fclose(capture);
    }

    // The same for F9's line.
    void tell_recipe(const std::string& line) override {
        if (isatty(STDERR_FILENO) == 0) {
            ThreadedDevice::tell_recipe(line);
            return;
        }
        deferred_messages_ += line + "\n";
    }

    const int fd_;
    TerminalWake wake_;
    TerminalThread thread_; // after the wake it uses, so that it ends first
    DeviceClock::time_point last_stage_{};
    std::string deferred_messages_;
};

// The terminal that standard output is, opened anew so that its non-blocking mode is ours
// alone and not shared with the shell or anything else holding the terminal. Its descriptor is
// never one of the standard streams: with one of them closed, open() would hand out that
// number, and what becomes of standard output and error while the picture is up (held, or
// taken for a screenshot's line) would then become of the terminal.
int open_terminal(std::string& error) {
    constexpr int kFlags = O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;
    const char* name = ttyname(STDOUT_FILENO);
    int fd = name != nullptr ? open(name, kFlags) : -1;
    if (fd < 0) {
        fd = open("/dev/tty", kFlags);
    }
    if (fd >= 0 && fd <= STDERR_FILENO) {
        const int apart = fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
        const int saved_errno = errno;
        close(fd);
        fd = apart;
        errno = saved_errno;
    }
    if (fd < 0) {
        error = std::string("cannot open the terminal: ") + std::strerror(errno);
        return -1;
    }
    if (isatty(fd) == 0) {
        close(fd);
        error = "standard output is not a terminal";
        return -1;
    }
    return fd;
}

} // namespace

std::unique_ptr<Device> open_terminal_device(const FrameView& screen, int& error) {
    std::string message;
    std::optional<ColourMode> mode;
    const bool can_show = terminal_can_show_picture(std::getenv("TERM"), message);
    if (can_show) {
        mode = choose_colour_mode(setting_value(setting("CA32K_COLORS")), std::getenv("COLORTERM"),
                                  std::getenv("TERM"), message);
    }
    std::optional<GraphicsChoice> graphics;
    if (mode) {
        graphics = parse_graphics_choice(setting_value(setting("CA32K_GRAPHICS")), message);
    }
    std::optional<ChannelLevels> levels;
    if (graphics) {
        levels = brightness_setting(message);
    }
    int fd = -1;
    if (levels) {
        fd = open_terminal(message);
    }
    const std::string greeting = kKittyKeyboardQuery +
                                 graphics_queries(graphics.value_or(GraphicsChoice::blocks)) +
                                 kDeviceAttributesQuery;
    if (fd >= 0 && !enter_terminal_session(fd, greeting, message)) {
        close(fd);
        fd = -1;
    }
    if (fd < 0) {
        std::fprintf(stderr, "%s: %s\n", program_name(), message.c_str());
        // A bad setting is the user's to mend, not missing hardware: the line above says
        // which, and the kernel's general code follows it.
        const bool bad_setting = can_show && !(mode && graphics && levels);
        error = bad_setting ? grError : grNotDetected;
        return nullptr;
    }
    auto device = std::make_unique<TerminalDevice>(
        TerminalPicture{fd, *mode, *graphics, screen.width, screen.height, *levels}, screen);
    if (!device->start(message)) {
        device.reset(); // gives the terminal back
        std::fprintf(stderr, "%s: %s\n", program_name(), message.c_str());
        error = grError;
        return nullptr;
    }
    error = grOk;
    return device;
}

bool terminal_device_possible() {
    std::string why;
    return isatty(STDOUT_FILENO) != 0 && terminal_can_show_picture(std::getenv("TERM"), why);
}

} // namespace ca32k
