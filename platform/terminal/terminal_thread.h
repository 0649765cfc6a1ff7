// The terminal's own thread: it reads and decodes the terminal's input and posts keystrokes,
// Pause and F12 to the sweep's thread; it learns from the terminal's answers how the picture is
// drawn; and it scales, encodes and writes the screens staged in the handover (half blocks, a
// kitty image or sixel bands), the newest one when the terminal is slow to take them. It works
// on those copies only, never on the framebuffer. The session's signal handlers run on the
// program's other threads and wake it when the terminal is resized or taken again.
#pragma once

#include "platform/kit/brightness.h"
#include "platform/kit/device_handover.h"
#include "platform/kit/screen_copy.h"
#include "platform/terminal/frame_encoder.h"
#include "platform/terminal/frame_layout.h"
#include "platform/terminal/graphics_probe.h"
#include "platform/terminal/image_presenter.h"
#include "platform/terminal/input_decoder.h"
#include "platform/terminal/terminal_colours.h"
#include "platform/terminal/terminal_size.h"
#include "platform/terminal/terminal_wake.h"
#include "platform/terminal/terminal_writer.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace ca32k {

struct TerminalPicture {
    int fd;             // the session's terminal, non-blocking
    ColourMode colours; // for half blocks
    GraphicsChoice graphics;
    int width; // the screen
    int height;
    ChannelLevels levels = exact_levels(); // the brightness
};

class TerminalThread {
  public:
    TerminalThread(const TerminalPicture& picture, DeviceHandover& handover, TerminalWake& wake);
    TerminalThread(const TerminalThread&) = delete;
    TerminalThread& operator=(const TerminalThread&) = delete;
    ~TerminalThread() { stop(); }

    // Starts the thread; false (with `error`) when it cannot be started.
    bool start(std::string& error);

    // Ends the thread (it waits a little for the answers to the greeting's queries, if they are
    // still on their way) and returns once it has ended: nothing more is written to the
    // terminal then. Never throws; on the thread itself (the process ending from there) it lets
    // the thread go.
    void stop();

    // Once the thread has ended: a line for the user about how the picture was drawn (a size
    // the terminal told that could not be true), or empty.
    const std::string& notice() const { return notice_; }

  private:
    using Clock = std::chrono::steady_clock;

    void run();
    void wait_for_work();
    void read_input(Clock::time_point now);
    void expire_escape(Clock::time_point now);
    void handle_events();
    Clock::time_point answers_due_until() const;
    Clock::duration escape_wait() const;
    void settle_graphics(Clock::time_point now);
    void fit();
    void present();
    void await_late_replies();

    const TerminalPicture picture_;
    DeviceHandover& handover_;
    TerminalWake& wake_;
    std::thread thread_;

    // Only the terminal's thread touches these while it runs.
    Clock::time_point opened_;
    Clock::time_point last_input_;
    bool readable_ = false;
    bool hung_up_ = false;
    InputDecoder decoder_;
    std::vector<TerminalEvent> events_;
    std::vector<UserKey> for_the_sweeps_;
    bool kitty_keyboard_ = false;
    bool attributes_answered_ = false;
    GraphicsAnswers graphics_answers_;
    bool graphics_settled_ = false;
    std::optional<ImagePresenter> images_; // when the picture is an image
    CellSize cell_;
    ImageLayout image_layout_;
    FrameLayout layout_;
    FrameEncoder encoder_;
    TerminalWriter writer_;
    unsigned epoch_ = 0;
    ScreenCopy screen_; // the last screen taken from the handover
    bool needs_present_ = false;
    std::vector<std::uint32_t> pixels_;
    std::string frame_;
    std::string notice_;
};

} // namespace ca32k
