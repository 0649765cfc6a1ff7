// The window device in a window another program made, as xscreensaver lends one
// (XSCREENSAVER_WINDOW), on a virtual X server: each generation handed over wakes the window's
// thread, which presents it, so that a paced run shows every generation there as in a window
// of the program's own. Counted, not timed: generations presented against generations swept.
#include "control/main.h"
#include "control/run_loop.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/run.h"
#include "platform/sdl/sdl_device.h"
#include "support/on_path.h"
#include "support/work_folder.h"
#include "support/x_session.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace ca32k {
namespace {

// Slower than any display refreshes, so that the window may present each one.
constexpr double kRate = 30;
constexpr std::uint64_t kGenerations = 60;

struct Counts {
    std::uint64_t presented = 0;
    std::uint64_t handed_over = 0;
};

// Runs /V1 at the pace in the window, to kGenerations; what the window had presented by then.
Counts run_in(testing::WindowId window) {
    char id[32];
    std::snprintf(id, sizeof id, "0x%lx", window);
    setenv("XSCREENSAVER_WINDOW", id, 1);
    Counts counts;
    RunSetup run;
    run.device = open_sdl_device;
    run.rate = kRate;
    run.at_generation = [&counts](std::uint64_t generation) {
        if (generation == kGenerations) {
            counts.presented = sdl_generations_presented();
            counts.handed_over = sdl_frames_handed_over();
            request_stop();
        }
    };
    const char* argv[] = {"ca32k", "/V1"};
    const RunStart start = start_run(run, 2, argv);
    EXPECT_EQ(start.exit_code, 0);
    if (start.exit_code == 0) {
        EXPECT_EQ(run_loop(start.rseed), 0);
    }
    unsetenv("XSCREENSAVER_WINDOW");
    return counts;
}

TEST(ScreenSaverWindow, PresentsEveryGenerationAtThePace) {
    if (!testing::on_path("Xvfb")) {
        GTEST_SKIP() << "Xvfb not found (scripts/packages/sdl-tests.txt)";
    }
    const std::string work = testing::make_work_folder("saver-pace");
    ASSERT_FALSE(work.empty());
    {
        testing::XSession session;
        ASSERT_EQ(session.start(false, work), "");
        setenv("DISPLAY", session.display_name().c_str(), 1);
        unsetenv("WAYLAND_DISPLAY");
        unsetenv("SDL_VIDEODRIVER");
        const Counts counts = run_in(session.create_window(400, 300));
        // Woken at each handover, the window presents every generation its machine lets it:
        // all of them on a quiet one, and well over two thirds on one loaded with other tests.
        // Waiting out a 100 ms slice, it would present a third of them (ten a second).
        EXPECT_GE(counts.presented, kGenerations * 2 / 3)
            << counts.handed_over << " handed over, " << counts.presented << " presented";
        EXPECT_LE(counts.presented, kGenerations + 1) << "a generation presented twice";
    }
    testing::remove_work_folder(work);
}

} // namespace
} // namespace ca32k
