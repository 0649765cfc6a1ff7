// F9 in the window: the command line's quirks (/W2 acts as 0.9, /R-3 is 65533, /G), keys typed
// with xdotool (G, a key named only in hex, F1), Pause, then F9. The command on standard error,
// run through the shell, writes a PNG equal pixel for pixel to the window read back with xwd.
// The end's line comes with CA32K_RECIPE=1, and not without it when standard error is no
// terminal.
#include "support/recipe_command.h"
#include "window_session.h"

namespace ca32k::testing {
namespace {

class WindowRecipe : public WindowEndToEnd {
  protected:
    // ca32k at 20 generations a second, in a window of the mode's own size, where the title
    // tells the generation.
    void start(std::initializer_list<std::string> arguments,
               std::map<std::string, std::string> env) {
        env["CA32K_RATE"] = "20";
        env["CA32K_SCALE"] = "1";
        env.emplace("CA32K_RECIPE", "auto"); // unless the test says
        start_titled(CA32K_BINARY, arguments, std::move(env));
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
};

TEST_F(WindowRecipe, F9GivesTheCommandThatMakesTheWindowsPicture) {
    start({"/V2", "/W2", "/R-3", "/G"}, {{"CA32K_RECIPE", "1"}});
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
    EXPECT_EQ(ca32k_->wait_for_exit(kLimit), 0);
    lines = recipe_lines(output());
    ASSERT_EQ(lines.size(), 2u) << "F9's and the end's, with CA32K_RECIPE=1:\n" << output();
    EXPECT_GE(lines[1].generation, asked.generation);
    const std::string keys_before = asked.command.substr(0, asked.command.find(" --generations"));
    EXPECT_TRUE(lines[1].command.starts_with(keys_before)) << lines[1].command;
}

// Standard error is a file here: without the setting the end writes nothing of it.
TEST_F(WindowRecipe, NoEndLineOffATerminalUnlessAsked) {
    start({"/V1"}, {});
    type("Escape");
    EXPECT_EQ(ca32k_->wait_for_exit(kLimit), 0);
    EXPECT_TRUE(recipe_lines(output()).empty()) << output();
}

} // namespace
} // namespace ca32k::testing
