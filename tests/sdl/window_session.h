// The real program on a virtual X server with a window manager, as the window's end-to-end
// suites drive it: the server, the program's start with its environment, its window, its title,
// pictures of it and keys typed into it. Every wait is for a condition, with a generous limit.
#pragma once

#include "support/child_process.h"
#include "support/on_path.h"
#include "support/read_file.h"
#include "support/work_folder.h"
#include "support/x_session.h"
#include "support/xwd_screenshot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace ca32k::testing {

using namespace std::chrono_literals;

constexpr WindowId kNoWindow = 0;
constexpr auto kLimit = std::chrono::milliseconds(30s);

// /V1 on the 800x600 server: 320x200 at twice its size, centred.
constexpr int kScale = 2;
constexpr int kPictureX = (XSession::kWidth - 320 * kScale) / 2;
constexpr int kPictureY = (XSession::kHeight - 200 * kScale) / 2;

// Every screen pixel is shown as a block of scale x scale equal pixels at (x0, y0).
inline bool shown_in_whole_blocks(const Picture& picture, int x0, int y0, int width, int height,
                                  int scale) {
    for (int y = y0; y < y0 + height * scale; ++y) {
        for (int x = x0; x < x0 + width * scale; ++x) {
            const int block_x = x - (x - x0) % scale;
            const int block_y = y - (y - y0) % scale;
            if (!(picture.at(x, y) == picture.at(block_x, block_y))) {
                return false;
            }
        }
    }
    return true;
}

inline bool a_picture_of_the_automaton(const Picture& picture) {
    return four_fold_symmetric(picture) && lit_share(picture) > 0.01;
}

// What a run's title tells: "ca32k 640×480 /R-3 · generation 1234 · 20/s", and " · paused"
// after it while Pause holds the program.
struct Title {
    std::string run; // before the generation: "ca32k 640×480 /R-3"
    std::uint64_t generation = 0;
    bool paused = false;
};

// nullopt for a title that names no generation (another program's, or none).
inline std::optional<Title> read_title(const std::string& text) {
    const std::string marker = " · generation ";
    const std::size_t at = text.find(marker);
    if (!text.starts_with("ca32k ") || at == std::string::npos) {
        return std::nullopt;
    }
    Title title;
    title.run = text.substr(0, at);
    title.generation = std::strtoull(text.c_str() + at + marker.size(), nullptr, 10);
    title.paused = text.ends_with(" · paused");
    return title;
}

// The first tool of the suite's (scripts/packages/sdl-tests.txt) that is not on PATH, or "".
inline std::string missing_tool() {
    for (const char* tool : {"Xvfb", "openbox", "xdotool", "xwd"}) {
        if (!on_path(tool)) {
            return tool;
        }
    }
    return "";
}

class WindowEndToEnd : public ::testing::Test {
  protected:
    void SetUp() override {
        if (const std::string tool = missing_tool(); !tool.empty()) {
            GTEST_SKIP() << tool << " not found: the window's end-to-end tests need Xvfb, "
                         << "openbox, xdotool and xwd (scripts/packages/sdl-tests.txt)";
        }
        work_ = make_work_folder("window-test");
        ASSERT_FALSE(work_.empty());
        ASSERT_EQ(session_.start(true, work_), "");
    }

    void TearDown() override {
        ca32k_.reset();
        if (HasFailure() && !work_.empty()) {
            std::fprintf(stderr, "ca32k said:\n%s\n", output().c_str());
        }
        remove_work_folder(work_);
    }

    void start_ca32k(std::initializer_list<std::string> arguments,
                     std::map<std::string, std::string> env = {}) {
        start_program(CA32K_BINARY, arguments, std::move(env));
    }

    void start_program(const std::string& program, const std::vector<std::string>& arguments,
                       std::map<std::string, std::string> env) {
        ChildOptions options;
        options.command = {program};
        options.command.insert(options.command.end(), arguments.begin(), arguments.end());
        options.set_env = std::move(env);
        options.set_env["DISPLAY"] = session_.display_name();
        // In a sanitizer build, Mesa's GL drivers and D-Bus leak at exit; the device's own
        // leaks are looked for in-process, under the software renderer.
        const char* asan_options = std::getenv("ASAN_OPTIONS");
        options.set_env["ASAN_OPTIONS"] =
            (asan_options != nullptr ? std::string(asan_options) + ":" : "") + "detect_leaks=0";
        for (const char* name : {"CA32K_DEVICE", "CA32K_SCALE", "WAYLAND_DISPLAY",
                                 "SDL_VIDEODRIVER", "SDL_RENDER_DRIVER", "XSCREENSAVER_WINDOW"}) {
            if (options.set_env.count(name) == 0) {
                options.unset_env.emplace_back(name);
            }
        }
        options.directory = work_;
        options.output_path = work_ + "/ca32k.log";
        ca32k_ = std::make_unique<ChildProcess>(options);
        ASSERT_TRUE(ca32k_->started());
    }

    // The program in a window of its own with the key focus (F11 leaves full screen, where a
    // window has no title), once its title names a generation after the first pattern; the
    // window is window_.
    void start_titled(const std::string& program, const std::vector<std::string>& arguments,
                      std::map<std::string, std::string> env) {
        start_program(program, arguments, std::move(env));
        window_ = wait_for_window();
        ASSERT_NE(window_, kNoWindow);
        wait_for_key_focus(window_);
        type("F11");
        ASSERT_TRUE(wait_for_title([](const Title& title) { return title.generation > 0; }))
            << session_.title(window_);
    }

    std::string output() const { return read_file(work_ + "/ca32k.log"); }

    // The program's window, once the window manager has it and it is mapped.
    WindowId wait_for_window() {
        std::optional<WindowId> window;
        const bool shown = wait_until(
            [&] {
                window = session_.client_window_of(ca32k_->pid());
                const auto geometry = window ? session_.geometry(*window) : std::nullopt;
                return geometry && geometry->viewable;
            },
            kLimit);
        EXPECT_TRUE(shown) << "no window appeared";
        return window.value_or(kNoWindow);
    }

    bool wait_until_full_screen(WindowId window) {
        const Geometry whole{0, 0, XSession::kWidth, XSession::kHeight, true};
        return wait_until(
            [&] {
                return session_.geometry(window) == whole &&
                       session_.has_state(window, "_NET_WM_STATE_FULLSCREEN");
            },
            kLimit);
    }

    // Takes screenshots until one passes the test; that one is returned.
    std::optional<Picture> wait_for_picture(WindowId window,
                                            const std::function<bool(const Picture&)>& test) {
        std::optional<Picture> found;
        wait_until(
            [&] {
                found = xwd_screenshot(session_.display_name(), window, work_);
                return found && test(*found);
            },
            kLimit);
        if (found && !test(*found)) {
            found.reset();
        }
        return found;
    }

    // Waits for a title of window_ that passes the test, and gives it.
    std::optional<Title> wait_for_title(const std::function<bool(const Title&)>& test) {
        std::optional<Title> found;
        wait_until(
            [&] {
                found = read_title(session_.title(window_));
                return found && test(*found);
            },
            kLimit);
        return found && test(*found) ? found : std::nullopt;
    }

    void wait_for_key_focus(WindowId window) {
        EXPECT_TRUE(wait_until([&] { return session_.active_window() == window; }, kLimit))
            << "the window never got the key focus";
    }

    void type(const std::string& key) {
        ChildOptions options;
        options.command = {"xdotool", "key", key};
        options.set_env = {{"DISPLAY", session_.display_name()}};
        options.output_path = work_ + "/xdotool.log";
        ChildProcess xdotool(options);
        EXPECT_EQ(xdotool.wait_for_exit(kLimit), 0) << "xdotool key " << key;
    }

    void expect_exit_code_0_and_window_gone(WindowId window) {
        EXPECT_EQ(ca32k_->wait_for_exit(kLimit), 0);
        EXPECT_TRUE(wait_until([&] { return !session_.geometry(window).has_value(); }, kLimit))
            << "the window is still there";
        EXPECT_FALSE(session_.client_window_of(ca32k_->pid()).has_value());
    }

    XSession session_;
    std::string work_;
    std::unique_ptr<ChildProcess> ca32k_;
    WindowId window_ = kNoWindow; // start_titled's
};

} // namespace ca32k::testing
