#include "platform/terminal/terminal_device.h"

#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "platform/screenshot.h"
#include "platform/terminal/frame_encoder.h"
#include "platform/terminal/frame_layout.h"
#include "platform/terminal/graphics_probe.h"
#include "platform/terminal/image_presenter.h"
#include "platform/terminal/input_decoder.h"
#include "platform/terminal/terminal_colors.h"
#include "platform/terminal/terminal_session.h"
#include "platform/terminal/terminal_type.h"
#include "platform/terminal/terminal_writer.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/ioctl.h>
#include <unistd.h>
#include <vector>

namespace ca32k {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Flat out, polls present at most 30 times a second, which keeps the terminal's share of the
// run small; while the pace holds the program, a generation not yet shown is presented after
// at least a 60th of a second, so that a paced run shows every generation up to 60 a second.
constexpr auto kFrameInterval = std::chrono::microseconds(1'000'000 / 30);
constexpr auto kPacedFrameInterval = std::chrono::microseconds(1'000'000 / 60);
// Presenting takes the sweep's own thread. When that thread sweeps flat out (its processor time
// since the last frame nearly all the time that has passed), frames come no more often than
// keeps presenting to this share of the run; a paced run, idle between its sweeps, keeps the
// full frame rate.
constexpr double kPresentShare = 0.025;
constexpr double kFlatOut = 0.9;

Clock::duration thread_time() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::chrono::duration_cast<Clock::duration>(std::chrono::seconds(now.tv_sec) +
                                                       std::chrono::nanoseconds(now.tv_nsec));
}
constexpr auto kLookInterval = milliseconds(1);
constexpr auto kEscapeWait = milliseconds(InputDecoder::kEscapeWaitMs);
// With the kitty protocol the Esc key comes as a sequence of its own, so a lone Esc byte is
// the start of a sequence held up on its way; it is taken as Esc only after a long wait, in
// case the terminal said it spoke the protocol but does not.
constexpr auto kKittyEscapeWait = milliseconds(500);
// The kitty keyboard protocol query and the graphics queries, then the primary device
// attributes query that every terminal answers: the other answers, if any, come before it.
constexpr char kKittyKeyboardQuery[] = "\x1b[?u";
constexpr char kDeviceAttributesQuery[] = "\x1b[c";
// The picture waits this long at most for the answers that choose how it is drawn.
constexpr auto kGraphicsAnswerWait = milliseconds(1000);
// An image protocol chosen by CA32K_GRAPHICS in a terminal that tells no cell size.
constexpr CellSize kAssumedCell{8, 16};
constexpr auto kReplyWait = milliseconds(100);
constexpr auto kReplyStillLikely = milliseconds(2000);
constexpr int kDefaultColumns = 80;
constexpr int kDefaultRows = 24;
constexpr std::size_t kReadChunk = 256;
constexpr int kMostReadsPerPoll = 16;

timespec timespec_of(Clock::duration left) {
    const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::max(left, Clock::duration::zero()));
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(nanoseconds);
    return timespec{static_cast<time_t>(seconds.count()),
                    static_cast<long>((nanoseconds - seconds).count())};
}

int wait_in_ms(Clock::duration left) {
    if (left <= Clock::duration::zero()) {
        return 0;
    }
    return static_cast<int>(std::chrono::ceil<milliseconds>(left).count());
}

class TerminalDevice final : public Device {
  public:
    TerminalDevice(int fd, ColorMode mode, GraphicsChoice graphics, int width, int height)
        : fd_(fd), mode_(mode), graphics_choice_(graphics), width_(width), height_(height),
          opened_(Clock::now()), next_present_(opened_), last_input_(opened_),
          last_look_(opened_ - kLookInterval) {
        if (graphics_choice_ == GraphicsChoice::blocks) {
            graphics_settled_ = true;
        }
        fit();
    }

    ~TerminalDevice() override {
        writer_.discard();
        await_late_replies();
        leave_terminal_session();
        close(fd_);
        if (!deferred_messages_.empty()) {
            std::fputs(deferred_messages_.c_str(), stderr);
            std::fflush(stderr);
        }
    }

    TerminalDevice(const TerminalDevice&) = delete;
    TerminalDevice& operator=(const TerminalDevice&) = delete;

    void poll() override {
        const Clock::time_point now = Clock::now();
        // The terminal is looked at a thousand times a second at most: a sweep can be much
        // shorter than the system calls would be.
        if (now - last_look_ >= kLookInterval) {
            last_look_ = now;
            note_session_closed();
            read_input(now);
            expire_escape(now);
            writer_.resume(); // the rest of a frame the terminal could not take at once
        }
        if (now >= next_present_) {
            present_within_share(now);
        } else {
            unshown_ = true;
        }
    }

    void wait_until(DeviceClock::time_point deadline) override {
        woken_ = false;
        while (!woken_ && !closing_) {
            Clock::time_point now = Clock::now();
            const Clock::time_point paced_present = last_present_ + kPacedFrameInterval;
            if (unshown_ && !writer_.busy() && now >= paced_present) {
                present(now);
            }
            if (now >= deadline) {
                return;
            }
            Clock::time_point wake = deadline;
            if (waiting_for_escape()) {
                wake = std::min(wake, last_input_ + escape_wait());
            }
            if (writer_.busy()) {
                wake = std::min(wake, now + kFrameInterval);
            } else if (unshown_) {
                wake = std::min(wake, paced_present);
            }
            if (unshown_ && !graphics_settled_) { // the answers come as input, or never
                wake = std::min(wake, opened_ + kGraphicsAnswerWait);
            }
            pollfd terminal{fd_, static_cast<short>(POLLIN | (writer_.busy() ? POLLOUT : 0)), 0};
            const timespec timeout = timespec_of(wake - now);
            const bool forever = wake == DeviceClock::time_point::max();
            const int ready = ::ppoll(&terminal, 1, forever ? nullptr : &timeout, nullptr);
            now = Clock::now();
            if (ready < 0) {
                if (errno == EINTR) {
                    note_session_closed();
                    present(now); // a resize, a continue after a stop
                    continue;
                }
                closing_ = true;
                break;
            }
            read_input(now);
            if ((terminal.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
                closing_ = true;
            }
            expire_escape(now);
            writer_.resume();
            if (frame_dropped_ && !writer_.busy()) {
                present(now); // the screen as it stands now, not as it was when the frame began
            }
        }
    }

    bool close_requested() const override { return closing_; }

  private:
    // A signal has given the terminal back for good: the program is asked to end.
    void note_session_closed() {
        if (!terminal_session_open()) {
            closing_ = true;
        }
    }

    bool waiting_for_escape() const { return decoder_.holding(); }
    Clock::duration escape_wait() const { return kitty_ ? kKittyEscapeWait : kEscapeWait; }

    void expire_escape(Clock::time_point now) {
        if (waiting_for_escape() && now - last_input_ >= escape_wait()) {
            events_.clear();
            decoder_.expire(events_);
            handle_events();
        }
    }

    void read_input(Clock::time_point now) {
        std::uint8_t bytes[kReadChunk];
        for (int i = 0; i < kMostReadsPerPoll; ++i) {
            const ssize_t n = read(fd_, bytes, sizeof bytes);
            if (n > 0) {
                last_input_ = now;
                events_.clear();
                decoder_.feed(bytes, static_cast<std::size_t>(n), events_);
                handle_events();
                if (static_cast<std::size_t>(n) < sizeof bytes) {
                    return;
                }
                continue;
            }
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                return;
            }
            closing_ = true; // end of input or an error: the terminal hung up
            return;
        }
    }

    void handle_events() {
        for (const TerminalEvent& event : events_) {
            switch (event.kind) {
            case TerminalEventKind::keystroke:
                keyboard_push(event.keystroke); // a full buffer drops it, as on the PC
                woken_ = true;
                break;
            case TerminalEventKind::pause:
                keyboard_pause_pressed();
                woken_ = true;
                break;
            case TerminalEventKind::screenshot:
                take_screenshot();
                break;
            case TerminalEventKind::kitty_keyboard_reply:
                if (!kitty_) {
                    kitty_ = true;
                    note_kitty_keyboard_on();
                    writer_.write_control(kKittyKeyboardOn);
                }
                break;
            case TerminalEventKind::device_attributes_reply:
                attributes_answered_ = true;
                graphics_answers_.take(event);
                break;
            case TerminalEventKind::kitty_graphics_reply:
            case TerminalEventKind::cell_size_reply:
            case TerminalEventKind::text_area_size_reply:
            case TerminalEventKind::color_registers_reply:
                graphics_answers_.take(event);
                break;
            }
        }
    }

    void fit() {
        winsize size{};
        int columns = kDefaultColumns;
        int rows = kDefaultRows;
        if (ioctl(fd_, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
            columns = size.ws_col;
            rows = size.ws_row;
        }
        layout_ = fit_frame(columns, rows, width_, height_);
        if (images_) {
            cell_ = cell_size(graphics_answers_, columns, rows, size.ws_xpixel, size.ws_ypixel);
            if (cell_.width <= 0 || cell_.height <= 0) {
                cell_ = kAssumedCell;
            }
            // Sixel images that reach the last row make some terminals scroll.
            const bool sixel = images_->graphics() == Graphics::sixel;
            image_layout_ = fit_image(columns, rows, cell_.width, cell_.height, width_, height_,
                                      sixel ? 1 : 0, sixel);
        }
    }

    // Once the terminal has answered (or the wait has run out): half blocks or images.
    void settle_graphics(Clock::time_point now) {
        if (!attributes_answered_ && now - opened_ < kGraphicsAnswerWait) {
            return;
        }
        graphics_settled_ = true;
        winsize size{};
        const bool known = ioctl(fd_, TIOCGWINSZ, &size) == 0;
        const CellSize cell = cell_size(graphics_answers_, known ? size.ws_col : 0,
                                        known ? size.ws_row : 0, size.ws_xpixel, size.ws_ypixel);
        const Graphics graphics = choose_graphics(graphics_choice_, graphics_answers_, cell);
        if (graphics == Graphics::blocks) {
            return;
        }
        const int registers = graphics_answers_.color_registers > 0
                                  ? graphics_answers_.color_registers
                                  : kDefaultColorRegisters;
        images_.emplace(graphics, registers);
        note_images_on(graphics == Graphics::kitty ? SessionImages::kitty : SessionImages::sixel);
        fit();
    }

    void present_within_share(Clock::time_point now) {
        const Clock::duration busy_before = thread_time();
        present(now);
        const Clock::duration busy_after = thread_time();
        const bool flat_out = static_cast<double>((busy_before - busy_at_last_frame_).count()) >=
                              kFlatOut * static_cast<double>((now - last_frame_).count());
        if (flat_out) {
            const auto took = std::chrono::duration_cast<Clock::duration>(
                (busy_after - busy_before) / kPresentShare);
            next_present_ = std::max(next_present_, now + took);
        }
        busy_at_last_frame_ = busy_after;
        last_frame_ = Clock::now();
    }

    void present(Clock::time_point now) {
        next_present_ = now + kFrameInterval;
        if (!graphics_settled_) {
            settle_graphics(now);
            if (!graphics_settled_) {
                unshown_ = true;
                return; // nothing drawn until the terminal has said what it can show
            }
        }
        if (take_terminal_taken_again()) {
            writer_.discard(); // the rest of a frame from before the stop
            encoder_.forget();
            if (images_) {
                images_->forget();
            }
            fit();
        }
        if (take_terminal_resize()) {
            fit();
        }
        if (writer_.busy()) {
            writer_.resume();
            if (writer_.busy()) {
                writer_.count_dropped_frame();
                frame_dropped_ = true;
                return;
            }
        }
        frame_dropped_ = false;
        unshown_ = false;
        last_present_ = now;
        frame_.clear();
        if (images_ && !layout_.too_small) {
            images_->present(image_layout_, cell_.height, framebuffer_row(0), kernel::kStride,
                             width_, height_, frame_);
        } else if (layout_.too_small) {
            if (images_) {
                images_->remove(frame_);
            }
            encoder_.encode_too_small(layout_, frame_);
        } else {
            scale_picture(layout_, framebuffer_row(0), kernel::kStride, pixels_);
            encoder_.encode(layout_, pixels_, mode_, frame_);
        }
        writer_.write_frame(frame_);
    }

    // save_screenshot names the file on standard error. On the terminal that line would land on
    // the picture; it is kept and shown once the terminal is back to text.
    void take_screenshot() {
        if (isatty(STDERR_FILENO) == 0) {
            save_screenshot();
            return;
        }
        std::FILE* capture = std::tmpfile();
        const int saved_stderr = capture != nullptr ? dup(STDERR_FILENO) : -1;
        if (saved_stderr < 0) {
            if (capture != nullptr) {
                std::fclose(capture);
            }
            save_screenshot();
            encoder_.forget();
            return;
        }
        std::fflush(stderr);
        dup2(fileno(capture), STDERR_FILENO);
        save_screenshot();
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

    // The answers to the greeting's queries, if they are still on their way, must not end up as
    // input to the shell: wait a little for them before the terminal goes back.
    void await_late_replies() {
        const Clock::time_point now = Clock::now();
        if (attributes_answered_ || closing_ || now - opened_ > kReplyStillLikely) {
            return;
        }
        const Clock::time_point deadline = now + kReplyWait;
        while (!attributes_answered_) {
            const int timeout = wait_in_ms(deadline - Clock::now());
            pollfd terminal{fd_, POLLIN, 0};
            if (timeout == 0 || ::poll(&terminal, 1, timeout) <= 0) {
                return;
            }
            std::uint8_t bytes[kReadChunk];
            const ssize_t n = read(fd_, bytes, sizeof bytes);
            if (n <= 0) {
                return;
            }
            events_.clear();
            decoder_.feed(bytes, static_cast<std::size_t>(n), events_);
            for (const TerminalEvent& event : events_) {
                attributes_answered_ = attributes_answered_ ||
                                       event.kind == TerminalEventKind::device_attributes_reply;
            }
        }
    }

    int fd_;
    ColorMode mode_;
    GraphicsChoice graphics_choice_;
    GraphicsAnswers graphics_answers_;
    bool graphics_settled_ = false;
    std::optional<ImagePresenter> images_; // when the picture is an image
    CellSize cell_;
    ImageLayout image_layout_;
    int width_;
    int height_;
    InputDecoder decoder_;
    std::vector<TerminalEvent> events_;
    TerminalWriter writer_;
    FrameLayout layout_;
    FrameEncoder encoder_;
    std::vector<std::uint32_t> pixels_;
    std::string frame_;
    Clock::time_point opened_;
    Clock::time_point next_present_;
    Clock::time_point last_present_{};
    Clock::time_point last_input_;
    Clock::time_point last_look_;
    Clock::time_point last_frame_{};       // when the last frame from a poll was done
    Clock::duration busy_at_last_frame_{}; // and the thread's processor time then
    bool closing_ = false;
    bool woken_ = false;
    bool kitty_ = false;
    bool frame_dropped_ = false;
    bool unshown_ = false; // the screen holds a generation not presented
    bool attributes_answered_ = false;
    std::string deferred_messages_;
};

// The terminal that standard output is, opened anew so that its non-blocking mode is ours
// alone and not shared with the shell or anything else holding the terminal.
int open_terminal(std::string& error) {
    constexpr int kFlags = O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;
    const char* name = ttyname(STDOUT_FILENO);
    int fd = name != nullptr ? open(name, kFlags) : -1;
    if (fd < 0) {
        fd = open("/dev/tty", kFlags);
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

std::unique_ptr<Device> open_terminal_device(int width, int height, int& error) {
    std::string message;
    std::optional<ColorMode> mode;
    const bool can_show = terminal_can_show_picture(std::getenv("TERM"), message);
    if (can_show) {
        mode = choose_color_mode(std::getenv("CA32K_COLORS"), std::getenv("COLORTERM"),
                                 std::getenv("TERM"), message);
    }
    std::optional<GraphicsChoice> graphics;
    if (mode) {
        graphics = parse_graphics_choice(std::getenv("CA32K_GRAPHICS"), message);
    }
    int fd = -1;
    if (graphics) {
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
        std::fprintf(stderr, "ca32k: %s\n", message.c_str());
        // A bad setting is the user's to mend, not missing hardware: the line above says
        // which, and the kernel's general code follows it.
        const bool bad_setting = can_show && !(mode && graphics);
        error = bad_setting ? grError : grNotDetected;
        return nullptr;
    }
    error = grOk;
    return std::make_unique<TerminalDevice>(fd, *mode, *graphics, width, height);
}

bool terminal_device_possible() {
    std::string why;
    return isatty(STDOUT_FILENO) != 0 && terminal_can_show_picture(std::getenv("TERM"), why);
}

} // namespace ca32k
