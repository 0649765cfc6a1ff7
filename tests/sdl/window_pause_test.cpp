// Pause in the window, ca32k's and ca32k-render --view's, on a virtual X server with a window
// manager, keys typed with xdotool: the title says "paused" and the generation stands while the
// program is held, Esc typed meanwhile is discarded, the step key steps in ca32k-render, and
// Pause again lets the run go on. Every wait is for a condition, with a generous limit.
#include "support/child_process.h"
#include "support/read_file.h"
#include "support/x_session.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ca32k::testing {
namespace {

using namespace std::chrono_literals;

constexpr auto kLimit = std::chrono::milliseconds(30s);
constexpr const char* kTitleStart = "ca32k 320×200 /R7 · generation ";

// The generation a run's title names, and whether it says "paused"; nullopt for another title.
struct Title {
    std::uint64_t generation = 0;
    bool paused = false;
};
std::optional<Title> read_title(const std::string& text) {
    const std::string start = kTitleStart;
    if (text.rfind(start, 0) != 0) {
        return std::nullopt;
    }
    Title title;
    title.generation = std::strtoull(text.c_str() + start.size(), nullptr, 10);
    const std::string paused = " · paused";
    title.paused = text.size() > paused.size() &&
                   text.compare(text.size() - paused.size(), paused.size(), paused) == 0;
    return title;
}

class WindowPause : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* tool : {"Xvfb", "openbox", "xdotool"}) {
            if (std::system((std::string("command -v ") + tool + " >/dev/null").c_str()) != 0) {
                GTEST_SKIP() << tool << " not found (scripts/packages/sdl-tests.txt)";
            }
        }
        char pattern[] = "/tmp/ca32k-window-pause-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        work_ = pattern;
        ASSERT_EQ(session_.start(true, work_), "");
    }

    void TearDown() override {
        program_.reset();
        if (!HasFailure()) {
            std::filesystem::remove_all(work_);
        } else {
            std::fprintf(stderr, "logs kept in %s\n", work_.c_str());
        }
    }

    // The program with these arguments at ten generations a second, in a window (F11 leaves
    // full screen, where a window has no title).
    void start(const std::string& program, std::vector<std::string> arguments,
               std::map<std::string, std::string> env) {
        ChildOptions options;
        options.command = {program};
        options.command.insert(options.command.end(), arguments.begin(), arguments.end());
        options.set_env = std::move(env);
        options.set_env["DISPLAY"] = session_.display_name();
        const char* asan_options = std::getenv("ASAN_OPTIONS"); // Mesa and D-Bus leak at exit
        options.set_env["ASAN_OPTIONS"] =
            (asan_options != nullptr ? std::string(asan_options) + ":" : "") + "detect_leaks=0";
        options.unset_env = {"CA32K_DEVICE", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER",
                             "XSCREENSAVER_WINDOW"};
        options.directory = work_;
        options.output_path = work_ + "/program.log";
        program_ = std::make_unique<ChildProcess>(options);
        ASSERT_TRUE(program_->started());
        ASSERT_TRUE(wait_until(
            [&] {
                const auto client = session_.client_window_of(program_->pid());
                const auto geometry = client ? session_.geometry(*client) : std::nullopt;
                window_ = client.value_or(0);
                return geometry && geometry->viewable && session_.active_window() == window_;
            },
            kLimit))
            << "no window with the key focus";
        type("F11");
        ASSERT_TRUE(wait_for_title([](const Title& title) { return title.generation > 0; }))
            << session_.title(window_);
    }

    void type(const std::string& key) {
        ChildOptions options;
        options.command = {"xdotool", "key", key};
        options.set_env = {{"DISPLAY", session_.display_name()}};
        options.output_path = work_ + "/xdotool.log";
        ChildProcess xdotool(options);
        EXPECT_EQ(xdotool.wait_for_exit(kLimit), 0) << "xdotool key " << key;
    }

    // Waits for a title that passes the test, and gives it.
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

    std::string output() const { return read_file(work_ + "/program.log"); }

    XSession session_;
    std::string work_;
    std::unique_ptr<ChildProcess> program_;
    WindowId window_ = 0;
};

// Pause, Esc while held (discarded, as on the PC), Pause again: the run goes on from where it
// stood; Esc then ends it.
TEST_F(WindowPause, Ca32kHoldsOnPauseDiscardsEscAndGoesOnOnPauseAgain) {
    start(CA32K_BINARY, {"/V1", "/R7"}, {{"CA32K_RATE", "10"}});
    type("Pause");
    const std::optional<Title> held = wait_for_title([](const Title& t) { return t.paused; });
    ASSERT_TRUE(held) << "the title never said paused: " << session_.title(window_);
    type("Escape");
    const std::optional<Title> still = read_title(session_.title(window_));
    ASSERT_TRUE(still);
    EXPECT_TRUE(still->paused);
    EXPECT_EQ(still->generation, held->generation) << "the run went on while held";
    type("Pause");
    EXPECT_TRUE(wait_for_title([&](const Title& t) {
        return !t.paused && t.generation > held->generation;
    })) << "the run did not go on: "
        << session_.title(window_);
    EXPECT_TRUE(program_->running()) << "the Esc typed while held was taken";
    type("Escape");
    EXPECT_EQ(program_->wait_for_exit(kLimit), 0);
}

// ca32k-render --view: while held, '.' steps exactly one generation, still held.
TEST_F(WindowPause, RenderViewStepsOneGenerationWhileHeld) {
    start(CA32K_RENDER_BINARY, {"--view", "--mode", "1", "--seed", "7", "--rate", "10"}, {});
    type("Pause");
    const std::optional<Title> held = wait_for_title([](const Title& t) { return t.paused; });
    ASSERT_TRUE(held) << session_.title(window_);
    type("period");
    EXPECT_TRUE(wait_for_title([&](const Title& t) {
        return t.paused && t.generation == held->generation + 1;
    })) << "no single step: "
        << session_.title(window_);
    type("Escape");
    type("Pause");
    EXPECT_TRUE(wait_for_title([&](const Title& t) {
        return !t.paused && t.generation > held->generation + 1;
    })) << session_.title(window_);
    type("Escape");
    EXPECT_EQ(program_->wait_for_exit(kLimit), 0) << output();
}

} // namespace
} // namespace ca32k::testing
