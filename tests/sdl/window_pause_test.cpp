// Pause in the window, ca32k's and ca32k-render --view's, on a virtual X server with a window
// manager, keys typed with xdotool: the title says "paused" and the generation stands while the
// program is held, Esc typed meanwhile is discarded, the step key steps in ca32k-render, and
// Pause again lets the run go on. Every wait is for a condition, with a generous limit.
#include "window_session.h"

namespace ca32k::testing {
namespace {

class WindowPause : public WindowEndToEnd {
  protected:
    // The program with these arguments (a run of 320x200 with seed 7) at ten generations a
    // second, in a window whose title names the run and its generation.
    void start(const std::string& program, const std::vector<std::string>& arguments,
               std::map<std::string, std::string> env) {
        start_titled(program, arguments, std::move(env));
        const std::optional<Title> title = read_title(session_.title(window_));
        ASSERT_TRUE(title) << session_.title(window_);
        EXPECT_EQ(title->run, "ca32k 320×200 /R7");
    }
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
    EXPECT_TRUE(ca32k_->running()) << "the Esc typed while held was taken";
    type("Escape");
    EXPECT_EQ(ca32k_->wait_for_exit(kLimit), 0);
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
    EXPECT_EQ(ca32k_->wait_for_exit(kLimit), 0) << output();
}

} // namespace
} // namespace ca32k::testing
