#include "platform/web/web_device.h"

#include "platform/kit/pc_keyboard.h"
#include "platform/kit/rgb888.h"
#include "platform/pc/graphics.h"
#include "platform/pc/sweep_count.h"
#include "platform/web/web_page.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <limits>
#include <vector>

namespace ca32k {

namespace {

// The page gets its turn, and the canvas a new picture, at most this often: one frame of a
// 60 Hz display.
constexpr double kFrameMs = 1000.0 / 60.0;

constexpr double kForever = std::numeric_limits<double>::infinity();

constexpr int kColourCount = 32768;

// Each 15-bit colour value as the RGBA bytes of an ImageData pixel, opaque.
std::array<std::uint32_t, kColourCount> make_colour_table() {
    std::array<std::uint32_t, kColourCount> table{};
    for (int value = 0; value < kColourCount; ++value) {
        const Rgb888 c = widen_colour(static_cast<std::uint16_t>(value));
        table[value] =
            c.red | (std::uint32_t{c.green} << 8) | (std::uint32_t{c.blue} << 16) | 0xFF000000u;
    }
    return table;
}

const std::array<std::uint32_t, kColourCount>& colour_table() {
    static const std::array<std::uint32_t, kColourCount> table = make_colour_table();
    return table;
}

std::uint32_t picture[kLargestWidth * kLargestHeight];

class WebDevice;
WebDevice* open_device = nullptr; // the one the page's key presses go to

class WebDevice final : public Device {
  public:
    explicit WebDevice(const FrameView& screen) : screen_(screen), last_turn_ms_(page::now_ms()) {
        open_device = this;
    }
    ~WebDevice() override {
        open_device = nullptr;
        page::show_held(false);
        page::show_console();
    }

    void poll(DeviceInput& input) override {
        const double now = page::now_ms();
        if (now - last_turn_ms_ >= kFrameMs) {
            last_turn_ms_ = now;
            present_if_seen();
            page::record_sweeps(sweeps_done());
            page::yield(); // key presses arrive in here
        } else {
            unshown_ = true;
        }
        take_pressed(input);
    }

    // The page has its turn all the while: it sleeps until a key press or the time is up.
    void wait(DeviceClock::time_point deadline, DeviceInput& input) override {
        for (;;) {
            if (take_pressed(input)) {
                return;
            }
            const double now = page::now_ms();
            if (unshown_ && now - last_turn_ms_ >= kFrameMs) {
                last_turn_ms_ = now;
                present_if_seen();
            }
            page::record_sweeps(sweeps_done());
            const bool forever = deadline == DeviceClock::time_point::max();
            double wait_ms =
                forever ? kForever
                        : std::chrono::duration<double, std::milli>(deadline - DeviceClock::now())
                              .count();
            if (wait_ms <= 0) {
                return;
            }
            if (unshown_) { // until the generation on the screen may be presented
                wait_ms = std::min(wait_ms, kFrameMs - (now - last_turn_ms_));
            }
            if (wait_ms == kForever) {
                page::wait_for_input();
            } else {
                page::wait_for_input(wait_ms);
            }
        }
    }

    void show_held(bool held) override { page::show_held(held); }

    // Pause (held down, it acts once), or the PC's keystroke for the press, if it has one.
    void key_pressed(const WebKeyEvent& event) {
        if (event.code == "Pause") {
            if (!event.repeat) {
                pressed_.push_back({true, 0});
            }
            return;
        }
        if (const auto keystroke = pc_keystroke(web_key_press(event))) {
            pressed_.push_back({false, *keystroke});
        }
    }

  private:
    // Moves the presses made since the last call into `input`; false when there were none.
    bool take_pressed(DeviceInput& input) {
        if (pressed_.empty()) {
            return false;
        }
        input.keys.insert(input.keys.end(), pressed_.begin(), pressed_.end());
        pressed_.clear();
        return true;
    }

    // A hidden page is not drawn on; the automaton goes on all the same.
    void present_if_seen() {
        unshown_ = false;
        if (page::hidden()) {
            return;
        }
        const auto& table = colour_table();
        std::uint32_t* out = picture;
        for (int y = 0; y < screen_.height; ++y) {
            const std::uint16_t* row = screen_.row(y);
            for (int x = 0; x < screen_.width; ++x) {
                *out++ = table[row[x] & (kColourCount - 1)];
            }
        }
        page::present(picture, screen_.width, screen_.height, sweeps_done());
    }

    const FrameView screen_;
    double last_turn_ms_;
    bool unshown_ = false;           // the screen holds a generation not presented
    std::vector<DeviceKey> pressed_; // since the last poll or wait took them
};

} // namespace

std::unique_ptr<Device> open_web_device(const FrameView& screen, int& error) {
    if (!page::show_screen(screen.width, screen.height)) {
        error = grNotDetected;
        return nullptr;
    }
    error = grOk;
    return std::make_unique<WebDevice>(screen);
}

void web_device_key_pressed(const WebKeyEvent& event) {
    if (open_device != nullptr) {
        open_device->key_pressed(event);
    }
}

} // namespace ca32k
