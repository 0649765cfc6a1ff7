// F9 in the window, on a virtual X server with a window manager: the mode chosen in the menu,
// the command line's quirks (/W2 acts as 0.9, /R-3 is 65533, /G), keys typed with xdotool (a
// G, a key named only in hex, F1), Pause, then F9; the command on standard error, run through
// the shell, writes a PNG equal pixel for pixel to the window read back with xwd. The end's line
// comes with CA32K_RECIPE=1, and not without it when standard error is no terminal.
#include "support/child_process.h"
#include "support/read_file.h"
#include "support/recipe_command.h"
#include "support/x_session.h"
#include "support/xwd_screenshot.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ca32k::testing {
namespace {

using namespace std::chrono_literals;

constexpr auto kLimit = std::chrono::milliseconds(30s);

struct Title {
    std::uint64_t generation = 0;
    bool paused = false;
};
// "ca32k 640×480 /R-3 · generation 1234 · 20/s", and " · paused" after it while held.
std::optional<Title> read_title(const std::string& text) {
    const std::string marker = " · generation ";
    const std::size_t at = text.find(marker);
    if (text.rfind("ca32k ", 0) != 0 || at == std::string::npos) {
        return std::nullopt;
    }
    Title title;
    title.generation = std::strtoull(text.c_str() + at + marker.size(), nullptr, 10);
    title.paused = text.ends_with(" · paused");
    return title;
}

class WindowRecipe : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* tool : {"Xvfb", "openbox", "xdotool", "xwd"}) {
            if (std::system((std::string("command -v ") + tool + " >/dev/null").c_str()) != 0) {
                GTEST_SKIP() << tool << " not found (scripts/packages/sdl-tests.txt)";
            }
        }
        char pattern[] = "/tmp/ca32k-window-recipe-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        work_ = pattern;
        ASSERT_EQ(session_.start(true, work_), "");
    }

    void TearDown() override {
        program_.reset();
        if (!HasFailure()) {
            std::filesystem::remove_all(work_);
        } else {
            std::fprintf(stderr, "logs kept in %s\nca32k said:\n%s\n", work_.c_str(),
                         output().c_str());
        }
    }

    // ca32k at 20 generations a second, the menu answered with `menu_answer`, drawn by SDL's
    // software renderer at the mode's own size; in a window, where the title tells the
    // generation (F11 leaves full screen).
    void start(std::vector<std::string> arguments, const std::string& menu_answer,
               std::map<std::string, std::string> env) {
        ChildOptions options;
        options.command = {CA32K_BINARY};
        options.command.insert(options.command.end(), arguments.begin(), arguments.end());
        options.input = menu_answer;
        options.set_env = std::move(env);
        options.set_env["DISPLAY"] = session_.display_name();
        options.set_env["CA32K_RATE"] = "20";
        options.set_env["CA32K_SCALE"] = "1";
        options.set_env["SDL_RENDER_DRIVER"] = "software";
        const char* asan_options = std::getenv("ASAN_OPTIONS"); // Mesa and D-Bus leak at exit
        options.set_env["ASAN_OPTIONS"] =
            (asan_options != nullptr ? std::string(asan_options) + ":" : "") + "detect_leaks=0";
        options.unset_env = {"CA32K_DEVICE", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER",
                             "XSCREENSAVER_WINDOW"};
        if (options.set_env.count("CA32K_RECIPE") == 0) {
            options.unset_env.emplace_back("CA32K_RECIPE");
        }
        options.directory = work_;
        options.output_path = work_ + "/ca32k.log";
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

    // Types the key, then waits until the title's generation has gone on by a few.
    void type_and_let_it_run(const std::string& key) {
        const std::optional<Title> before = read_title(session_.title(window_));
        ASSERT_TRUE(before) << session_.title(window_);
        type(key);
        ASSERT_TRUE(wait_for_title([&](const Title& title) {
            return title.generation >= before->generation + 3;
        })) << session_.title(window_);
    }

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

    std::string output() const { return read_file(work_ + "/ca32k.log"); }

    XSession session_;
    std::string work_;
    std::unique_ptr<ChildProcess> program_;
    WindowId window_ = 0;
};

TEST_F(WindowRecipe, F9GivesTheCommandThatMakesTheWindowsPicture) {
    start({"/W2", "/R-3", "/G"}, "2\n", {{"CA32K_RECIPE", "1"}});
    type_and_let_it_run("g");
    type_and_let_it_run("exclam"); // '!' at the US position: 0x0221, written in hex
    type_and_let_it_run("F1");
    type("Pause");
    const std::optional<Title> held = wait_for_title([](const Title& t) { return t.paused; });
    ASSERT_TRUE(held) << session_.title(window_);
    type("F9");
    std::vector<RecipeLine> lines;
    ASSERT_TRUE(wait_until([&] { return !(lines = recipe_lines(output())).empty(); }, kLimit))
        << output();
    const RecipeLine asked = lines[0];
    EXPECT_EQ(asked.generation, held->generation) << "the generation the title names";
    EXPECT_TRUE(asked.command.starts_with("ca32k-render --mode 2 --seed 65533 --window 0.9 "
                                          "--gray --keys "))
        << asked.command;
    EXPECT_NE(asked.command.find(":g,"), std::string::npos) << asked.command;
    EXPECT_NE(asked.command.find(":0x0221,"), std::string::npos) << asked.command;
    EXPECT_NE(asked.command.find(":f1 "), std::string::npos) << asked.command;

    const std::optional<Picture> shown = xwd_screenshot(session_.display_name(), window_, work_);
    ASSERT_TRUE(shown);
    std::string error;
    const std::optional<RgbPicture> made = recreate(asked, CA32K_RENDER_BINARY, work_, error);
    ASSERT_TRUE(made) << error;
    ASSERT_EQ(shown->width, made->width);
    ASSERT_EQ(shown->height, made->height);
    int differing = 0;
    for (int y = 0; y < made->height; ++y) {
        for (int x = 0; x < made->width; ++x) {
            const Rgb& pixel = shown->at(x, y);
            differing += made->at(x, y) != std::array<std::uint8_t, 3>{pixel.r, pixel.g, pixel.b};
        }
    }
    EXPECT_EQ(differing, 0) << "pixels of the window unlike the command's PNG";

    type("Pause");
    type("Escape");
    EXPECT_EQ(program_->wait_for_exit(kLimit), 0);
    lines = recipe_lines(output());
    ASSERT_EQ(lines.size(), 2u) << "F9's and the end's, with CA32K_RECIPE=1:\n" << output();
    EXPECT_GE(lines[1].generation, asked.generation);
    const std::string keys_before = asked.command.substr(0, asked.command.find(" --generations"));
    EXPECT_TRUE(lines[1].command.starts_with(keys_before)) << lines[1].command;
}

// Standard error is a file here: without the setting the end writes nothing of it.
TEST_F(WindowRecipe, NoEndLineOffATerminalUnlessAsked) {
    start({"/V1"}, "", {});
    type("Escape");
    EXPECT_EQ(program_->wait_for_exit(kLimit), 0);
    EXPECT_TRUE(recipe_lines(output()).empty()) << output();
}

} // namespace
} // namespace ca32k::testing
