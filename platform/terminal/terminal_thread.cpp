#include "platform/terminal/terminal_thread.h"

#include "platform/kit/threaded_device.h"
#include "platform/terminal/terminal_session.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <pthread.h>
#include <system_error>
#include <unistd.h>

namespace ca32k {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr auto kEscapeWait = milliseconds(InputDecoder::kEscapeWaitMs);
// With the kitty protocol the Esc key comes as a sequence of its own, so a lone Esc byte is
// the start of a sequence held up on its way; it is taken as Esc only after a long wait, in
// case the terminal said it spoke the protocol but does not. So it is too while the answers to
// the greeting's queries are due: an answer in progress, however slowly it comes, is never a
// key.
constexpr auto kSlowEscapeWait = milliseconds(500);
// The answers that choose how the picture is drawn are awaited this long after the greeting,
// and longer while their bytes keep coming, up to kMostAnswerWait after it.
constexpr auto kGraphicsAnswerWait = milliseconds(1000);
constexpr auto kMostAnswerWait = milliseconds(5000);
// An image protocol chosen by CA32K_GRAPHICS in a terminal that tells no cell size.
constexpr CellSize kAssumedCell{8, 16};
constexpr std::size_t kReadChunk = 256;
// A flood of input is read in rounds, with the picture drawn between them.
constexpr int kMostReadsPerRound = 16;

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

} // namespace

TerminalThread::TerminalThread(const TerminalPicture& picture, DeviceHandover& handover,
                               TerminalWake& wake)
    : picture_(picture), handover_(handover), wake_(wake), opened_(Clock::now()),
      last_input_(opened_), graphics_settled_(picture.graphics == GraphicsChoice::blocks) {}

bool TerminalThread::start(std::string& error) {
    if (!wake_.usable()) {
        error = std::string("cannot wake the terminal's thread: ") + std::strerror(errno);
        return false;
    }
    try {
        thread_ = std::thread(&TerminalThread::run, this);
    } catch (const std::system_error& e) {
        error = std::string("cannot start the terminal's thread: ") + e.what();
        return false;
    }
    return true;
}

void TerminalThread::stop() {
    end_device_thread(thread_, [this] {
        handover_.end_thread();
        wake_.wake();
    });
}

void TerminalThread::run() {
    block_session_signals_in_this_thread();
    pthread_setname_np(pthread_self(), "ca32k-terminal"); // for top and /proc/PID/task
    epoch_ = terminal_session_epoch();
    fit();
    while (!handover_.thread_to_end()) {
        wait_for_work();
        const Clock::time_point now = Clock::now();
        if (readable_) {
            read_input(now);
        }
        expire_escape(now);
        if (!graphics_settled_) {
            settle_graphics(now);
        }
        if (!terminal_session_open()) {
            handover_.request_close(); // a signal gave the terminal back for good
        }
        writer_.resume(); // the rest of a frame the terminal could not take at once
        if (!writer_.busy()) {
            present();
        }
    }
    writer_.discard();
    await_late_replies();
}

// Until the terminal has input or room for what is held, the sweep's thread or a signal has
// something for this one, an Esc is due or the wait for the terminal's answers runs out.
void TerminalThread::wait_for_work() {
    const Clock::time_point now = Clock::now();
    Clock::time_point wake = Clock::time_point::max();
    if (decoder_.holding()) {
        wake = std::min(wake, last_input_ + escape_wait());
    }
    if (!graphics_settled_) { // the answers come as input, or never
        wake = std::min(wake, answers_due_until());
    }
    if (images_ && images_->answer_due()) {
        wake = std::min(wake, *images_->answer_due());
    }
    pollfd watched[2] = {
        {hung_up_ ? -1 : picture_.fd, static_cast<short>(POLLIN | (writer_.busy() ? POLLOUT : 0)),
         0},
        {wake_.fd(), POLLIN, 0},
    };
    const timespec timeout = timespec_of(wake - now);
    const bool forever = wake == Clock::time_point::max();
    readable_ = false;
    if (::ppoll(watched, 2, forever ? nullptr : &timeout, nullptr) <= 0) {
        return; // the time is up, or a crash signal's handler ran
    }
    if ((watched[1].revents & POLLIN) != 0) {
        wake_.drain();
    }
    readable_ = (watched[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0;
    if ((watched[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
        hung_up_ = true; // the terminal hung up; no more waiting on it
        handover_.request_close();
    }
}

// Until the device attributes' answer, the last of the greeting's, has come: as long as on
// the way in, and while the bytes keep coming (each within kSlowEscapeWait of the last), up to
// kMostAnswerWait.
Clock::time_point TerminalThread::answers_due_until() const {
    return std::min(opened_ + kMostAnswerWait,
                    std::max(opened_ + kGraphicsAnswerWait, last_input_ + kSlowEscapeWait));
}

// Until the device attributes' answer has come, any Esc may begin an answer.
Clock::duration TerminalThread::escape_wait() const {
    return kitty_keyboard_ || !attributes_answered_ ? kSlowEscapeWait : kEscapeWait;
}

void TerminalThread::expire_escape(Clock::time_point now) {
    if (decoder_.holding() && now - last_input_ >= escape_wait()) {
        events_.clear();
        decoder_.expire(events_);
        handle_events();
    }
}

void TerminalThread::read_input(Clock::time_point now) {
    std::uint8_t bytes[kReadChunk];
    for (int i = 0; i < kMostReadsPerRound; ++i) {
        const ssize_t n = read(picture_.fd, bytes, sizeof bytes);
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
        hung_up_ = true; // end of input or an error: the terminal hung up
        handover_.request_close();
        return;
    }
}

void TerminalThread::handle_events() {
    for (const TerminalEvent& event : events_) {
        switch (event.kind) {
        case TerminalEventKind::keystroke:
            for_the_sweeps_.push_back({UserKey::Kind::keystroke, event.keystroke});
            break;
        case TerminalEventKind::pause:
            for_the_sweeps_.push_back({UserKey::Kind::pause, 0});
            break;
        case TerminalEventKind::screenshot: // the screen is read on the sweep's thread
            for_the_sweeps_.push_back({UserKey::Kind::screenshot, 0});
            break;
        case TerminalEventKind::recipe: // the keyboard's record is kept on the sweep's thread
            for_the_sweeps_.push_back({UserKey::Kind::recipe, 0});
            break;
        case TerminalEventKind::kitty_keyboard_reply:
            if (!kitty_keyboard_) {
                kitty_keyboard_ = true;
                note_kitty_keyboard_on();
                writer_.write_control(kKittyKeyboardOn);
            }
            break;
        case TerminalEventKind::device_attributes_reply:
            attributes_answered_ = true;
            graphics_answers_.take(event);
            break;
        case TerminalEventKind::kitty_graphics_reply:
            if (graphics_settled_ && images_) {
                images_->take_answer(event.first != 0); // to a frame, or the file's question
            } else {
                graphics_answers_.take(event);
            }
            break;
        case TerminalEventKind::cell_size_reply:
        case TerminalEventKind::text_area_size_reply:
        case TerminalEventKind::colour_registers_reply:
            graphics_answers_.take(event);
            break;
        }
    }
    handover_.post(for_the_sweeps_);
    for_the_sweeps_.clear();
}

void TerminalThread::fit() {
    const TerminalSize size = read_terminal_size(picture_.fd).value_or(TerminalSize{});
    layout_ = fit_frame(size.columns, size.rows, picture_.width, picture_.height);
    if (images_) {
        std::string doubt;
        cell_ = cell_size(graphics_answers_, size, doubt);
        if (cell_.width <= 0 || cell_.height <= 0) {
            cell_ = kAssumedCell;
        }
        // Sixel images that reach the last row make some terminals scroll.
        const bool sixel = images_->graphics() == Graphics::sixel;
        image_layout_ = fit_image(size.columns, size.rows, cell_.width, cell_.height,
                                  picture_.width, picture_.height, sixel ? 1 : 0, sixel);
    }
}

// Once the terminal has answered (or the wait has run out): half blocks or images. A size the
// terminal tells that cannot be true is left aside, and said once the picture is gone.
void TerminalThread::settle_graphics(Clock::time_point now) {
    if (!attributes_answered_ && now < answers_due_until()) {
        return;
    }
    graphics_settled_ = true;
    needs_present_ = true; // a screen held back meanwhile
    const std::optional<TerminalSize> size = read_terminal_size(picture_.fd);
    std::string doubt;
    const CellSize cell = size ? cell_size(graphics_answers_, *size, doubt) : CellSize{};
    const Graphics graphics = choose_graphics(picture_.graphics, graphics_answers_, cell);
    if (!doubt.empty()) {
        notice_ = doubt + (graphics == Graphics::blocks
                               ? ": the picture is drawn in half blocks"
                               : ": cells of " + std::to_string(kAssumedCell.width) + "x" +
                                     std::to_string(kAssumedCell.height) + " pixels are assumed");
    }
    if (graphics == Graphics::blocks) {
        return;
    }
    const int registers = graphics_answers_.colour_registers > 0
                              ? graphics_answers_.colour_registers
                              : kDefaultColourRegisters;
    images_.emplace(graphics, registers, picture_.levels);
    note_images_on(graphics == Graphics::kitty ? SessionImages::kitty : SessionImages::sixel);
    fit();
}

// The newest screen staged, or the last one again when the terminal's screen must be drawn
// anew (resized, cleared when taken again after a stop, written on by something else).
void TerminalThread::present() {
    if (handover_.take_frame(screen_)) {
        needs_present_ = true;
    }
    const unsigned epoch = terminal_session_epoch();
    const bool taken_again = epoch != epoch_;
    epoch_ = epoch;
    if (taken_again || wake_.take_redraw()) {
        encoder_.forget();
        if (images_) {
            images_->forget();
        }
        needs_present_ = true;
    }
    if (take_terminal_resize() || taken_again) {
        fit();
        needs_present_ = true;
    }
    if (!needs_present_ || !graphics_settled_ || screen_.empty()) {
        return; // nothing drawn until the terminal has said what it can show
    }
    needs_present_ = false;
    frame_.clear();
    if (images_ && !layout_.too_small) {
        // Not yet when the terminal has not answered for the frame before (it is behind): the
        // newest screen goes once it has.
        needs_present_ =
            !images_->present(image_layout_, cell_.height, screen_.view(), Clock::now(), frame_);
    } else if (layout_.too_small) {
        if (images_) {
            images_->remove(frame_);
        }
        encoder_.encode_too_small(layout_, frame_);
    } else {
        scale_picture(layout_, screen_.view(), pixels_);
        show_at_levels(picture_.levels, pixels_.data(), pixels_.size());
        encoder_.encode(layout_, pixels_, picture_.colours, frame_);
    }
    if (!frame_.empty()) {
        writer_.write_frame(frame_, epoch_);
    }
}

// The answers to the greeting's queries still due must not end up as the shell's input: on the
// way out they are awaited as on the way in.
void TerminalThread::await_late_replies() {
    while (!attributes_answered_ && !hung_up_ && terminal_session_open()) {
        const int timeout = wait_in_ms(answers_due_until() - Clock::now());
        pollfd terminal{picture_.fd, POLLIN, 0};
        if (timeout == 0 || ::poll(&terminal, 1, timeout) <= 0) {
            return;
        }
        std::uint8_t bytes[kReadChunk];
        const ssize_t n = read(picture_.fd, bytes, sizeof bytes);
        if (n <= 0) {
            return;
        }
        last_input_ = Clock::now();
        events_.clear();
        decoder_.feed(bytes, static_cast<std::size_t>(n), events_);
        for (const TerminalEvent& event : events_) {
            attributes_answered_ =
                attributes_answered_ || event.kind == TerminalEventKind::device_attributes_reply;
        }
    }
}

} // namespace ca32k
