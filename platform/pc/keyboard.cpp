#include "platform/pc/keyboard.h"

#include "platform/pc/device.h"
#include "platform/pc/new_pattern.h"
#include "platform/pc/pace.h"

namespace ca32k {

namespace {
// A ring of keystrokes, as the BIOS keeps them.
std::uint16_t buffer[kKeyboardBufferSize];
int head = 0; // next keystroke to read
int count = 0;
std::uint64_t polls = 0;
bool paused = false;
bool step_mode = false;
bool stopping = false;

constexpr std::uint16_t kEscKeystroke = 0x011B;

bool device_wants_close() {
    const Device* device = current_device();
    return device != nullptr && device->close_requested();
}

// What the next poll reads as Esc, whatever is typed.
bool run_ends_here() {
    return stopping || device_wants_close();
}

bool step_key_waiting() {
    for (int i = 0; i < count; ++i) {
        if ((buffer[(head + i) % kKeyboardBufferSize] & 0xFF) == '.') {
            return true;
        }
    }
    return false;
}

// Holds the program while paused; what is typed meanwhile never reaches it. In step mode a '.'
// ends the hold for one sweep.
void hold_while_paused(Device& device) {
    if (!paused) {
        return;
    }
    while (paused && !run_ends_here()) {
        const bool step = step_mode && step_key_waiting();
        count = 0;
        if (step) {
            break;
        }
        device.wait_for_key();
    }
    if (paused) {
        count = 0;
    }
    current_pace().restart(); // the next generation comes one period after the release
}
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
    step_mode = false;
    stopping = false;
}

void keyboard_pause_pressed() {
    paused = !paused;
}
bool keyboard_paused() {
    return paused;
}

void keyboard_set_step_mode(bool on) {
    step_mode = on;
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

// A close request (a window's close button, a signal) and a stop request read as Esc, ahead of
// anything typed, so the program ends at the next poll as it does for Esc.
int bioskey(int command) {
    Device* device = current_device();
    if (command == 1) {
        ++polls;
        if (device != nullptr) {
            device->poll();
            if (!stopping) {
                new_pattern_at_poll();
                current_pace().hold(*device);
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
        while (count == 0 && !run_ends_here() && device != nullptr) {
            device->wait_for_key();
        }
        if (run_ends_here() || count == 0) {
            return kEscKeystroke;
        }
        const std::uint16_t keystroke = buffer[head];
        head = (head + 1) % kKeyboardBufferSize;
        --count;
        new_pattern_begun();
        return keystroke;
    }
    return 0;
}

} // namespace ca32k
