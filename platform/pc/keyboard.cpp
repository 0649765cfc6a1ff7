#include "platform/pc/keyboard.h"

#include "platform/pc/new_pattern.h"
#include "platform/pc/pace.h"
#include "platform/pc/run.h"
#include "platform/pc/run_record.h"
#include "platform/pc/sweep_count.h"

namespace ca32k {

namespace {

// A ring of keystrokes, as the BIOS keeps them.
std::uint16_t buffer[kKeyboardBufferSize];
int head = 0; // next keystroke to read
int count = 0;
std::uint64_t polls = 0;
bool paused = false;
bool step_granted = false; // a '.' typed while held, in step mode
bool stopping = false;
bool closing = false;
DeviceInput input; // what the device brought in, until taken
std::chrono::nanoseconds time_inside{0};
DeviceClock::time_point last_end{};

constexpr std::uint16_t kEscKeystroke = 0x011B;
constexpr char kStepKey = '.';

// What the next poll reads as Esc, whatever is typed.
bool run_ends_here() {
    return stopping || closing;
}

// What the device brought in, in the order it came: keystrokes into the buffer (a full buffer
// drops them, as the PC's did), except while Pause holds the program, which discards them.
void take_input() {
    for (const DeviceKey& key : input.keys) {
        if (key.pause) {
            paused = !paused;
            step_granted = false;
        } else if (!paused) {
            keyboard_push(key.keystroke);
        } else if (current_run().step_mode && (key.keystroke & 0xFF) == kStepKey) {
            step_granted = true;
        }
    }
    closing = closing || input.close;
    input.keys.clear();
    input.close = false;
}

enum class Wait {
    pace,      // until the next generation is due
    pause,     // while Pause holds the program
    keystroke, // for a keystroke to read
};

// The one answer to whether a wait at the keyboard ends: a close or a stop ends every wait; a
// keystroke or Pause ends the pace's; Pause again (or the step key) ends the hold; a keystroke
// ends the wait for one.
bool wait_over(Wait wait) {
    if (run_ends_here()) {
        return true;
    }
    switch (wait) {
    case Wait::pace:
        return count > 0 || paused;
    case Wait::pause:
        return !paused || step_granted;
    case Wait::keystroke:
        return count > 0;
    }
    return true;
}

// The one wait: the device sleeps, and what it brings in is taken, until the wait is over or,
// for the pace, the next generation is due. Returns the pace's time at the end of a paced wait.
DeviceClock::time_point wait_at_poll(Device& device, Wait wait) {
    const Pace& pace = current_pace();
    const bool paced = wait == Wait::pace;
    DeviceClock::time_point now = paced ? pace.now() : DeviceClock::time_point{};
    while (!wait_over(wait) && (!paced || now < pace.due())) {
        device.wait(paced ? pace.due() : DeviceClock::time_point::max(), input);
        take_input();
        if (paced) {
            now = pace.now();
        }
    }
    return now;
}

void hold_for_pace(Device& device) {
    Pace& pace = current_pace();
    if (pace.flat_out()) {
        return;
    }
    const DeviceClock::time_point now = wait_at_poll(device, Wait::pace);
    pace.waited(now, wait_over(Wait::pace));
}

// Holds the program while paused; what is typed meanwhile never reaches it. In step mode a '.'
// ends the hold for one sweep.
void hold_while_paused(Device& device) {
    if (!paused || run_ends_here()) {
        return;
    }
    count = 0; // typed before the hold began: discarded too
    device.show_held(true);
    wait_at_poll(device, Wait::pause);
    step_granted = false;
    if (!paused) {
        device.show_held(false);
    }
    current_pace().restart(); // the next generation comes one period after the release
}

void call_generation_hook() {
    const RunSetup& run = current_run();
    if (run.at_generation && !stopping) {
        run.at_generation(sweeps_done());
    }
}

// Counts the time of a key poll (or the look at generation 0) for a tool's figures.
class TimedPoll {
  public:
    TimedPoll() : entered_(DeviceClock::now()) {}
    ~TimedPoll() {
        last_end = DeviceClock::now();
        time_inside += last_end - entered_;
    }
    TimedPoll(const TimedPoll&) = delete;
    TimedPoll& operator=(const TimedPoll&) = delete;

  private:
    DeviceClock::time_point entered_;
};

} // namespace

bool keyboard_push(std::uint16_t keystroke) {
    if (count == kKeyboardBufferSize) {
        return false;
    }
    buffer[(head + count) % kKeyboardBufferSize] = keystroke;
    ++count;
    return true;
}

int keyboard_waiting() {
    return count;
}

void keyboard_clear() {
    head = 0;
    count = 0;
    polls = 0;
    paused = false;
    step_granted = false;
    stopping = false;
    closing = false;
    input = DeviceInput{};
    time_inside = std::chrono::nanoseconds{0};
    last_end = DeviceClock::time_point{};
}

bool keyboard_paused() {
    return paused;
}

void request_stop() {
    stopping = true;
}
bool stop_requested() {
    return stopping;
}

std::uint64_t key_polls() {
    return polls;
}

std::chrono::nanoseconds time_in_key_polls() {
    return time_inside;
}

DeviceClock::time_point last_key_poll_end() {
    return last_end;
}

bool first_pattern_painted() {
    const TimedPoll timed;
    Device* device = current_device();
    if (device != nullptr) {
        device->poll(input);
        take_input();
    }
    call_generation_hook();
    if (device != nullptr) {
        hold_while_paused(*device); // Pause typed before the first sweep holds the first pattern
    }
    return !stopping;
}

int bioskey(int command) {
    Device* device = current_device();
    if (command == 1) {
        const TimedPoll timed;
        ++polls;
        if (device != nullptr) {
            call_generation_hook();
            device->poll(input);
            take_input();
            if (!stopping) {
                new_pattern_at_poll();
                hold_for_pace(*device);
                hold_while_paused(*device);
            }
        }
        if (run_ends_here()) {
            return kEscKeystroke;
        }
        if (count == 0) {
            return 0;
        }
        return buffer[head] == 0 ? -1 : buffer[head];
    }
    if (command == 0) {
        if (device != nullptr) {
            wait_at_poll(*device, Wait::keystroke);
        }
        if (run_ends_here() || count == 0) {
            return kEscKeystroke;
        }
        const std::uint16_t keystroke = buffer[head];
        head = (head + 1) % kKeyboardBufferSize;
        --count;
        record_taken_key(keystroke);
        new_pattern_begun();
        return keystroke;
    }
    return 0;
}

} // namespace ca32k
