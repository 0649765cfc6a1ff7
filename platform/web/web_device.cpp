#include "platform/web/web_device.h"

#include "platform/kit/brightness.h"
#include "platform/kit/pc_keyboard.h"
#include "platform/kit/run_recipe.h"
#include "platform/kit/scripted_keys.h"
#include "platform/pc/graphics.h"
#include "platform/pc/pace.h"
#include "platform/pc/program_name.h"
#include "platform/pc/run_record.h"
#include "platform/pc/sweep_count.h"
#include "platform/web/web_page.h"
#include "platform/web/web_picture.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ca32k {

namespace {

// Sweeping flat out, the program gives the page its turn at least this often (one frame of a
// 60 Hz display): to handle its events and to paint, presenting at each display refresh.
constexpr double kFrameMs = 1000.0 / 60.0;

// A pace whose period is at least this share of the display's refresh interval is one the page
// shows every generation of (60 a second on a 59.94 Hz display too).
constexpr double kShownPaceShare = 0.99;

std::uint32_t picture[kLargestWidth * kLargestHeight];

class WebDevice;
WebDevice* open_device = nullptr; // the one the page's key presses and refreshes go to
PageReplay replay;                // the page's address's, for the next device opened

class WebDevice final : public Device {
  public:
    WebDevice(const FrameView& screen, const ChannelLevels& levels)
        : screen_(screen), levels_(levels), last_turn_ms_(page::now_ms()),
          resumed_ms_(last_turn_ms_), scripted_(std::move(replay.keys)), hold_at_(replay.hold_at) {
        open_device = this;
        replay = {};
    }
    ~WebDevice() override {
        open_device = nullptr;
        page::show_held(false);
        page::show_console();
    }

    void poll(DeviceInput& input) override {
        bring_in_replay(input);
        const double now = page::now_ms();
        if (now - last_turn_ms_ >= kFrameMs) {
            last_turn_ms_ = now;
            page::record_sweeps(sweeps_done());
            page::yield(); // key presses and display refreshes arrive in here
        }
        take_pressed(input);
    }

    // The page has its turn all the while: it sleeps until a key press or the time is up, and
    // presents at the display refreshes that come meanwhile. At a pace the display keeps up
    // with, a generation due before the one on the screen has been presented waits for the
    // refresh that presents it, so that none goes unseen (the pace's timer and the refreshes
    // drift against each other, and a late timer would bring two sweeps between two
    // refreshes); for a period past its time at most, so that a browser holding back its
    // frames does not hold up the run. A sweep that takes half a refresh or more is a page
    // that cannot keep up: its generations go at the pace, the newest shown at each refresh.
    void wait(DeviceClock::time_point deadline, DeviceInput& input) override {
        const bool keeps_up = page::now_ms() - resumed_ms_ < page::refresh_interval_ms() / 2;
        for (;;) {
            if (take_pressed(input)) {
                break;
            }
            page::record_sweeps(sweeps_done());
            if (deadline == DeviceClock::time_point::max()) {
                page::wait_for_input();
                continue;
            }
            const double wait_ms =
                std::chrono::duration<double, std::milli>(deadline - DeviceClock::now()).count();
            if (wait_ms > 0) {
                page::wait_for_input(wait_ms);
                continue;
            }
            const double held_most_ms = pace_period_ms() + wait_ms;
            if (!keeps_up || !unpresented() || !shows_every_generation() || held_most_ms <= 0) {
                break;
            }
            page::wait_for_refresh(held_most_ms);
        }
        resumed_ms_ = page::now_ms();
        last_turn_ms_ = resumed_ms_;
    }

    void show_held(bool held) override { page::show_held(held); }

    // Pause (held down, it acts once), or the PC's keystroke for the press, if it has one.
    void key_pressed(const WebKeyEvent& event) {
        if (event.code == "F9") {
            if (!event.repeat) {
                page::recipe_shown() ? page::hide_recipe() : show_recipe_on_page();
            }
            return;
        }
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

    // At a display refresh, which comes only while the program waits at a key poll: the screen
    // is presented if it holds a generation not presented yet. A hidden page is not drawn on;
    // the automaton goes on all the same.
    void refresh() {
        if (!unpresented() || page::hidden()) {
            return;
        }
        const std::uint64_t sweeps = sweeps_done();
        widen_to_rgba(screen_, levels_, picture);
        page::present(picture, screen_.width, screen_.height, sweeps);
        presented_ = true;
        presented_sweeps_ = sweeps;
    }

  private:
    // The screen holds a generation the canvas has not had.
    bool unpresented() const { return !presented_ || sweeps_done() != presented_sweeps_; }

    // The pace is no faster than the display's refresh and the page can be seen: each
    // generation can have a refresh of its own.
    static bool shows_every_generation() {
        return !page::hidden() && pace_period_ms() >= kShownPaceShare * page::refresh_interval_ms();
    }

    static double pace_period_ms() {
        const Pace& pace = current_pace();
        return pace.flat_out() ? 0 : 1000.0 / pace.rate();
    }

    // The address's keys due by now, and its Pause once the generation to hold at has come.
    void bring_in_replay(DeviceInput& input) {
        const std::uint64_t sweeps = sweeps_done();
        scripted_.bring_in(sweeps, input);
        if (hold_at_ && sweeps >= *hold_at_) {
            input.keys.push_back({true, 0});
            hold_at_.reset();
        }
    }

    // Moves the presses made since the last call into `input`; false when there were none.
    bool take_pressed(DeviceInput& input) {
        if (pressed_.empty()) {
            return false;
        }
        input.keys.insert(input.keys.end(), pressed_.begin(), pressed_.end());
        pressed_.clear();
        return true;
    }

    const FrameView screen_;
    const ChannelLevels levels_; // the brightness
    double last_turn_ms_;
    double resumed_ms_; // when the last wait ended: the sweep and its poll began then
    // At a key poll the sweeps completed tell the generation on the screen.
    bool presented_ = false;
    std::uint64_t presented_sweeps_ = 0;
    std::vector<DeviceKey> pressed_; // since the last poll or wait took them
    ScriptedKeys scripted_;
    std::optional<std::uint64_t> hold_at_;
};

} // namespace

void set_page_replay(PageReplay page_replay) {
    replay = std::move(page_replay);
}

// The page sees the program only at key polls and while it waits there: the sweep count and
// the keys taken are those of the screen as it stands.
void show_recipe_on_page() {
    const std::uint64_t generation = sweeps_done();
    const std::optional<RunOptions>& start = recorded_run_start();
    if (!start) {
        return;
    }
    std::string why_not;
    const std::optional<RunRecipe> recipe = recipe_of(*start, taken_keys(), generation, why_not);
    if (!recipe) {
        page::show_recipe(generation, "", "", "", why_not);
        return;
    }
    page::show_recipe(
        generation, command_line_of(*start), recipe->keys,
        render_command(*recipe, "ca32k-generation-" + std::to_string(generation) + ".png"), "");
}

std::unique_ptr<Device> open_web_device(const FrameView& screen, int& error) {
    std::string message;
    const std::optional<ChannelLevels> levels = brightness_setting(message);
    if (!levels) {
        std::fprintf(stderr, "%s: %s\n", program_name(), message.c_str());
        error = grError; // a bad ?brightness=, named above
        return nullptr;
    }
    if (!page::show_screen(screen.width, screen.height)) {
        error = grNotDetected;
        return nullptr;
    }
    error = grOk;
    return std::make_unique<WebDevice>(screen, *levels);
}

void web_device_refresh() {
    if (open_device != nullptr) {
        open_device->refresh();
    }
}

void web_device_key_pressed(const WebKeyEvent& event) {
    if (open_device != nullptr) {
        open_device->key_pressed(event);
    }
}

} // namespace ca32k
