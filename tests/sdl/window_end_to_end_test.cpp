// The real program on a virtual X server with a window manager, driven as a user would: the
// picture full screen, keys typed with xdotool, the close button, signals, and xscreensaver's
// window. Every wait is for a condition, with a generous limit.
#include "window_session.h"

#include <csignal>

namespace ca32k::testing {
namespace {

// Each step is judged against the picture before it: colour first, then grey after g, then a
// different grey after n. A failed ASSERT stops the test, as the later steps read that picture; a
// failed EXPECT lets it go on.
TEST_F(WindowEndToEnd, FullScreenPictureKeysAndEsc) {
    start_ca32k({"/V1"});
    const WindowId window = wait_for_window();
    ASSERT_NE(window, kNoWindow);
    EXPECT_TRUE(wait_until_full_screen(window)) << "the window is not full screen";

    // Symmetry and colour must hold in the same screenshot. Seeing colour before g is typed is
    // what makes the later grey picture the work of the key.
    const auto colour = wait_for_picture(window, [](const Picture& picture) {
        return a_picture_of_the_automaton(picture) && !all_grey(picture);
    });
    ASSERT_TRUE(colour) << "no symmetric picture in colour";
    // On the 800x600 screen the picture starts at (80, 100), as (800 - 640) / 2 = 80 and (600 -
    // 400) / 2 = 100. Lit pixels may lie only in columns 80 to 719 and rows 100 to 499.
    EXPECT_TRUE(lit_only_within(*colour, kPictureX, kPictureY, 320 * kScale, 200 * kScale))
        << "black around the picture";
    // Each pixel is compared with the top left one of its block: (83, 101) with (82, 100), since 3
    // % 2 = 1 and 1 % 2 = 1 are taken off.
    EXPECT_TRUE(shown_in_whole_blocks(*colour, kPictureX, kPictureY, 320, 200, kScale))
        << "each pixel shown as an exact 2x2 block";

    // xdotool is given no window, so a key goes to whichever has the focus; typed too early it
    // would miss the program.
    wait_for_key_focus(window);
    type("g");
    const auto grey = wait_for_picture(window, [](const Picture& picture) {
        return a_picture_of_the_automaton(picture) && all_grey(picture);
    });
    ASSERT_TRUE(grey) << "g did not bring a grey picture";

    type("n");
    // The wait asks only for a different picture, not for a grey one. A return to colour thus ends
    // the wait and fails the all_grey check below, instead of running into the time limit.
    const auto next = wait_for_picture(window, [&](const Picture& picture) {
        return a_picture_of_the_automaton(picture) && !(picture == *grey);
    });
    ASSERT_TRUE(next) << "no new picture after another key";
    EXPECT_TRUE(all_grey(*next)) << "another key keeps the rendering";
    EXPECT_TRUE(ca32k_->running()) << "another key is no Esc";

    type("Escape");
    expect_exit_code_0_and_window_gone(window);
}

TEST_F(WindowEndToEnd, TheCloseButtonEndsTheProgram) {
    start_ca32k({"/V1"});
    const WindowId window = wait_for_window();
    ASSERT_NE(window, kNoWindow);
    // The first picture shows that start-up is over, so the close request meets a program that is
    // already drawing.
    ASSERT_TRUE(wait_for_picture(window, a_picture_of_the_automaton));
    session_.send_close_request(window);
    expect_exit_code_0_and_window_gone(window);
}

TEST_F(WindowEndToEnd, SigintEndsTheProgramAsEscDoes) {
    start_ca32k({"/V1"});
    const WindowId window = wait_for_window();
    ASSERT_NE(window, kNoWindow);
    ASSERT_TRUE(wait_for_picture(window, a_picture_of_the_automaton));
    // SIGINT kills a process by default, so the exit code 0 expected next needs the program to
    // catch the signal and leave in its ordinary way.
    ca32k_->send_signal(SIGINT);
    expect_exit_code_0_and_window_gone(window);
}

TEST_F(WindowEndToEnd, F11SwitchesToAWindowAndBackAndF12SavesTheScreen) {
    start_ca32k({"/V1"});
    const WindowId window = wait_for_window();
    ASSERT_NE(window, kNoWindow);
    ASSERT_TRUE(wait_until_full_screen(window));
    wait_for_key_focus(window);

    type("F11");
    // Size and state are read in the same poll, because the window manager may change one before
    // the other. Only 640x400 without the full-screen state ends the wait.
    EXPECT_TRUE(wait_until(
        [&] {
            const auto geometry = session_.geometry(window);
            return geometry && geometry->width == 320 * kScale &&
                   geometry->height == 200 * kScale &&
                   !session_.has_state(window, "_NET_WM_STATE_FULLSCREEN");
        },
        kLimit))
        << "F11 did not leave full screen for a window of twice the screen's size";
    // The extents are used as left, right, top and bottom. With borders of 1 and a title bar of
    // 20, x may be 1 to 159 and y 20 to 199. A top above 0 is required, so the wait lasts until
    // the window manager has put its title bar on.
    EXPECT_TRUE(wait_until(
        [&] {
            const auto geometry = session_.geometry(window);
            const auto frame = session_.frame_extents(window);
            return geometry && frame && (*frame)[2] > 0 &&
                   geometry->x >= static_cast<int>((*frame)[0]) &&
                   geometry->y >= static_cast<int>((*frame)[2]) &&
                   geometry->x + geometry->width + static_cast<int>((*frame)[1]) <=
                       XSession::kWidth &&
                   geometry->y + geometry->height + static_cast<int>((*frame)[3]) <=
                       XSession::kHeight;
        },
        kLimit))
        << "the window's frame lies on the screen";
    const auto windowed = wait_for_picture(window, a_picture_of_the_automaton);
    ASSERT_TRUE(windowed);
    // The window is exactly as large as the picture, so the blocks start at (0, 0) with no black
    // border to skip.
    EXPECT_TRUE(shown_in_whole_blocks(*windowed, 0, 0, 320, 200, kScale));

    // The focus is waited for again after every switch, since the next key must not be typed while
    // the window manager is still changing the window.
    wait_for_key_focus(window);
    type("F11");
    EXPECT_TRUE(wait_until_full_screen(window)) << "F11 did not go back to full screen";

    wait_for_key_focus(window);
    type("F12");
    // The program runs with work_ as its current directory, so the bare name in its message is a
    // file there.
    const std::string saved = work_ + "/ca32k-0001.png";
    // The message is waited for, but the file is then looked for just once: it has to exist by the
    // time the message is out.
    EXPECT_TRUE(wait_until(
        [&] { return output().find("saved ca32k-0001.png") != std::string::npos; }, kLimit))
        << "F12 saved no screenshot";
    EXPECT_TRUE(std::filesystem::exists(saved));
    EXPECT_TRUE(ca32k_->running()) << "F11 and F12 never reach the program";

    type("Escape");
    expect_exit_code_0_and_window_gone(window);
}

// Started with standard error closed, the X connection could take descriptor 2 and F12's line
// would go into it; with /dev/null on 2 the screenshot is saved and SIGTERM still ends it.
TEST_F(WindowEndToEnd, F12WithStandardErrorClosedSavesAndSigtermStillEndsIt) {
    // The word after the script becomes $0, so the binary's path needs no quoting of its own. exec
    // puts the program in the shell's place under the same pid, which the window search and the
    // signal below depend on.
    start_program("/bin/sh", {"-c", "exec \"$0\" /V1 2>&-", CA32K_BINARY}, {});
    const WindowId window = wait_for_window();
    ASSERT_NE(window, kNoWindow);
    ASSERT_TRUE(wait_for_picture(window, a_picture_of_the_automaton));
    wait_for_key_focus(window);
    type("F12");
    // With standard error closed the message can't reach the log, so the wait is for the file
    // itself.
    EXPECT_TRUE(
        wait_until([&] { return std::filesystem::exists(work_ + "/ca32k-0001.png"); }, kLimit))
        << "F12 saved no screenshot";
    ca32k_->send_signal(SIGTERM);
    expect_exit_code_0_and_window_gone(window);
}

// At one generation in ten seconds, every key acts during the wait, at once: g brings a grey
// picture, and Esc ends the program, long before the next generation is due. In a window the
// title names the run; the generation count shows that no second generation came meanwhile.
TEST_F(WindowEndToEnd, AKeyActsAtOnceDuringALongWaitAndTheTitleNamesTheRun) {
    start_ca32k({"/V1", "/R7"}, {{"CA32K_RATE", "0.1"}});
    const WindowId window = wait_for_window();
    ASSERT_NE(window, kNoWindow);
    ASSERT_TRUE(wait_until_full_screen(window));
    wait_for_key_focus(window);
    type("F11");
    // The title is compared whole, so it must be seen while generation 1 still stands; the steps
    // before it have to fit into that first wait.
    EXPECT_TRUE(wait_until(
        [&] { return session_.title(window) == "ca32k 320×200 /R7 · generation 1 · 0.1/s"; },
        kLimit))
        << session_.title(window);
    ASSERT_TRUE(wait_for_picture(window, [](const Picture& picture) {
        return a_picture_of_the_automaton(picture) && !all_grey(picture);
    }));
    wait_for_key_focus(window);
    type("g");
    // Five seconds, not kLimit: at ten seconds a generation, a limit of 30 would also pass if the
    // key were taken only when the next generation came due.
    ASSERT_TRUE(wait_until(
        [&] { return session_.title(window) == "ca32k 320×200 /R7 · generation 2 · 0.1/s"; },
        std::chrono::milliseconds(5s)))
        << "g was not taken at once: " << session_.title(window);
    ASSERT_TRUE(wait_for_picture(window, [](const Picture& picture) {
        return a_picture_of_the_automaton(picture) && all_grey(picture);
    })) << "g did not bring a grey picture";
    type("Escape");
    EXPECT_EQ(ca32k_->wait_for_exit(std::chrono::milliseconds(5s)), 0)
        << "Esc did not end the program long before the next generation";
}

// The names of the process's threads.
std::vector<std::string> thread_names(pid_t pid) {
    std::vector<std::string> names;
    // On Linux this folder holds one entry for each thread, and the thread's name is in its comm
    // file.
    for (const auto& task :
         std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task")) {
        std::string name = read_file(task.path().string() + "/comm");
        // comm ends in a newline, which is cut off here so that names compare cleanly. Without
        // one, find gives npos and the whole text is kept.
        names.push_back(name.substr(0, name.find('\n')));
    }
    return names;
}

// On a virtual X server, which has no direct rendering, OpenGL would be Mesa's llvmpipe, drawn
// by the CPU in threads of its own: the window draws into its surface without starting it. Its
// threads appear when OpenGL is asked for.
TEST_F(WindowEndToEnd, WithoutDirectRenderingOpenGLIsNotStarted) {
    // The second round is the control: it shows that the threads can be found by name when OpenGL
    // does run, without which their absence in the first would prove nothing.
    for (const bool gl_asked : {false, true}) {
        std::map<std::string, std::string> env;
        // When the variable is not in env, start_program removes it from the child's environment,
        // so a setting in the tester's shell can't turn the first round into the second.
        if (gl_asked) {
            env["SDL_RENDER_DRIVER"] = "opengl";
        }
        start_ca32k({"/V1"}, env);
        const WindowId window = wait_for_window();
        ASSERT_NE(window, kNoWindow);
        ASSERT_TRUE(wait_for_picture(window, a_picture_of_the_automaton));
        // The names are read after a picture has been seen, as threads missing before the first
        // drawing would say nothing.
        const std::vector<std::string> names = thread_names(ca32k_->pid());
        const bool llvmpipe = std::any_of(names.begin(), names.end(), [](const std::string& n) {
            // rfind from position 0 is a test for a prefix, so a name such as llvmpipe-0 counts.
            return n.rfind("llvmpipe", 0) == 0;
        });
        EXPECT_EQ(llvmpipe, gl_asked) << (gl_asked ? "asked for" : "not asked for");
        type("Escape");
        expect_exit_code_0_and_window_gone(window);
    }
}

TEST_F(WindowEndToEnd, ScaleFitFillsTheScreenWithTheShapeKept) {
    start_ca32k({"/V1"}, {{"CA32K_SCALE", "fit"}});
    const WindowId window = wait_for_window();
    ASSERT_NE(window, kNoWindow);
    ASSERT_TRUE(wait_until_full_screen(window));
    // 320x200 at 2.5 times: 800x500, 50 rows of black above and below. (At a scale that is not
    // whole, a few columns and rows need not mirror exactly.)
    const auto picture = wait_for_picture(window, [](const Picture& p) {
        // A picture at twice its size would also lie within 800x500, so light outside the 640x400
        // rectangle is asked for too. The share of lit pixels stands in for the symmetry test.
        return lit_share(p) > 0.01 && !lit_only_within(p, kPictureX, kPictureY, 640, 400) &&
               lit_only_within(p, 0, 50, 800, 500);
    });
    EXPECT_TRUE(picture) << "no picture of 800x500 in the middle";
    type("Escape");
    expect_exit_code_0_and_window_gone(window);
}

TEST_F(WindowEndToEnd, ABadScaleSettingFailsGraphicsStartUp) {
    start_ca32k({"/V1"}, {{"CA32K_SCALE", "huge"}});
    // The exit is waited for before the log is read, so the messages below are complete by then.
    EXPECT_EQ(ca32k_->wait_for_exit(kLimit), 1);
    EXPECT_NE(output().find("ca32k: CA32K_SCALE=huge is not one of auto, integer, fit or a "
                            "whole number from 1 to 64\n"),
              std::string::npos);
    EXPECT_NE(output().find("Graphics error: Graphics error\n"), std::string::npos);
}

TEST_F(WindowEndToEnd, TheEndOfTheSessionEndsTheProgram) {
    start_ca32k({"/V1"});
    const WindowId window = wait_for_window();
    ASSERT_NE(window, kNoWindow);
    ASSERT_TRUE(wait_for_picture(window, a_picture_of_the_automaton));
    session_.stop_server();
    // Losing the display gives 1, while losing just the window gives 0 in WindowLossEndToEnd. The
    // usual closing helper is no use here, as it asks the server about the window.
    EXPECT_EQ(ca32k_->wait_for_exit(kLimit), 1) << "the program ended as its display went away";
    EXPECT_NE(output().find("ca32k: the display has gone away"), std::string::npos);
}

TEST_F(WindowEndToEnd, DrawsIntoTheScreenSaversWindowAndEndsOnSigterm) {
    constexpr int kWidth = 400;
    constexpr int kHeight = 300;
    const WindowId saver = session_.create_window(kWidth, kHeight);
    char id[32];
    // The window is handed over as hexadecimal text. Even a 64-bit id takes 19 bytes with its 0x
    // and the closing null, so 32 are enough.
    std::snprintf(id, sizeof id, "0x%lx", saver);
    start_ca32k({"--root", "/V1"}, {{"XSCREENSAVER_WINDOW", id}});

    const auto picture = wait_for_picture(saver, a_picture_of_the_automaton);
    ASSERT_TRUE(picture) << "nothing symmetric drawn in the screen saver's window";
    // 320x200 fits once: shown at its size, centred.
    EXPECT_TRUE(lit_only_within(*picture, (kWidth - 320) / 2, (kHeight - 200) / 2, 320, 200));
    EXPECT_FALSE(session_.client_window_of(ca32k_->pid()).has_value()) << "no window of its own";

    ca32k_->send_signal(SIGTERM);
    EXPECT_EQ(ca32k_->wait_for_exit(kLimit), 0);
    // The window is the test's, not the program's, so it must outlive it; the helper that expects
    // the window gone can't be used.
    EXPECT_TRUE(session_.geometry(saver).has_value()) << "the screen saver's window is left";
}

TEST_F(WindowEndToEnd, AResizedScreenSaverWindowIsFittedAgain) {
    const WindowId saver = session_.create_window(400, 300);
    char id[32];
    std::snprintf(id, sizeof id, "0x%lx", saver);
    start_ca32k({"--root", "/V1"}, {{"XSCREENSAVER_WINDOW", id}});
    // A picture at the old size has to be seen first, so that the resize reaches a program that
    // has already fitted itself to 400x300.
    ASSERT_TRUE(wait_for_picture(saver, a_picture_of_the_automaton));

    session_.resize_window(saver, XSession::kWidth, XSession::kHeight);
    const auto refitted = wait_for_picture(saver, [](const Picture& picture) {
        // The width is tested first: a screenshot from before the resize is 400 wide, and && then
        // keeps the block test from reading columns up to 719.
        return picture.width == XSession::kWidth && a_picture_of_the_automaton(picture) &&
               lit_only_within(picture, kPictureX, kPictureY, 320 * kScale, 200 * kScale) &&
               shown_in_whole_blocks(picture, kPictureX, kPictureY, 320, 200, kScale);
    });
    EXPECT_TRUE(refitted) << "the picture kept the fit of the window's old size";
    EXPECT_TRUE(ca32k_->running());
}

// A window destroyed from outside -- the program's own (`xdotool windowclose`), or the one a
// screen saver lent it -- ends the program as the close button does, and ca32k-render --view
// leaves only whole frames behind.
struct WindowLoss {
    // It is also the last part of the test's name, so it must be unique and made of letters,
    // digits and underscores.
    const char* name;
    bool render;       // ca32k-render --view --frames, else ca32k
    bool screen_saver; // in XSCREENSAVER_WINDOW, else the program's own window
};

// GoogleTest finds this by the argument's type and prints the case's name in its messages instead
// of the bytes of the struct.
void PrintTo(const WindowLoss& loss, std::ostream* out) {
    *out << loss.name;
}

class WindowLossEndToEnd : public WindowEndToEnd,
                           public ::testing::WithParamInterface<WindowLoss> {};

TEST_P(WindowLossEndToEnd, EndsAsTheCloseButtonDoes) {
    const WindowLoss& loss = GetParam();
    std::map<std::string, std::string> env;
    WindowId window = kNoWindow;
    if (loss.screen_saver) {
        window = session_.create_window(400, 300);
        char id[32];
        std::snprintf(id, sizeof id, "0x%lx", window);
        env["XSCREENSAVER_WINDOW"] = id;
    }
    const std::string frames = work_ + "/frames";
    if (loss.render) {
        start_program(CA32K_RENDER_BINARY, {"--view", "--frames", frames, "--every", "1"},
                      std::move(env));
    } else {
        start_program(CA32K_BINARY, {"/V1"}, std::move(env));
    }
    // A lent window is known before the program starts; the program's own can be looked up only
    // afterwards, by its pid.
    if (!loss.screen_saver) {
        window = wait_for_window();
    }
    ASSERT_NE(window, kNoWindow);
    ASSERT_TRUE(wait_for_picture(window, a_picture_of_the_automaton));

    session_.destroy_window(window);
    EXPECT_EQ(ca32k_->wait_for_exit(kLimit), 0);
    EXPECT_EQ(output().find("X error"), std::string::npos);
    if (loss.render) {
        // Frames are judged by name alone: any entry that does not begin with frame- counts as
        // left behind.
        int whole = 0;
        for (const auto& entry : std::filesystem::directory_iterator(frames)) {
            const std::string name = entry.path().filename().string();
            EXPECT_EQ(name.rfind("frame-", 0), 0U) << "left behind: " << name;
            whole += name.rfind("frame-", 0) == 0 ? 1 : 0;
        }
        // An empty folder would pass the loop without a single check, so at least one frame is
        // required.
        EXPECT_GT(whole, 0);
    }
}

// The names are built from these parts, as in
// Destroyed/WindowLossEndToEnd.EndsAsTheCloseButtonDoes/ca32k_own_window.
INSTANTIATE_TEST_SUITE_P(
    Destroyed, WindowLossEndToEnd,
    ::testing::Values(WindowLoss{"ca32k_own_window", false, false},
                      WindowLoss{"ca32k_screen_saver_window", false, true},
                      WindowLoss{"render_view_own_window", true, false},
                      WindowLoss{"render_view_screen_saver_window", true, true}),
    [](const ::testing::TestParamInfo<WindowLoss>& info) { return info.param.name; });

TEST_F(WindowEndToEnd, AScreenSaverWindowThatIsNotThereFailsGraphicsStartUp) {
    start_ca32k({"--root", "/V1"}, {{"XSCREENSAVER_WINDOW", "0x7654321"}});
    // The output ends with a request for a key, yet none is typed: the program has to exit with 1
    // by itself.
    EXPECT_EQ(ca32k_->wait_for_exit(kLimit), 1);
    EXPECT_NE(output().find("Graphics error: Invalid graphics mode for selected driver\n"
                            "Press any key to halt:"),
              std::string::npos);
}

} // namespace
} // namespace ca32k::testing
