// ca32k-render --view in a window whose X server goes away mid-run: it ends at once, as the
// display program does, with a message that names ca32k-render; the frame directory it leaves
// behind takes the next run.
#include "support/child_process.h"
#include "support/read_file.h"
#include "support/work_folder.h"
#include "support/x_session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace ca32k::testing {
namespace {

using namespace std::chrono_literals;

// The limit for each wait below; a wait that succeeds returns sooner.
constexpr auto kLimit = std::chrono::milliseconds(30s);

TEST(RenderDisplayLoss, TheMessageNamesTheProgramAndTheFramesTakeTheNextRun) {
    const std::string work = make_work_folder("render-loss-test");
    ASSERT_FALSE(work.empty());
    const std::string frames = work + "/frames";
    XSession session;
    ASSERT_EQ(session.start(false, work), "");

    ChildOptions options;
    options.command = {CA32K_RENDER_BINARY, "--view", "--rate", "50", "--frames", frames};
    // The leak check is off because a leak report would replace the exit code compared below.
    options.set_env = {{"DISPLAY", session.display_name()},
                       {"CA32K_DEVICE", "sdl"},
                       {"ASAN_OPTIONS", "detect_leaks=0"}};
    options.unset_env = {"WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "XSCREENSAVER_WINDOW"};
    options.directory = work;
    options.output_path = work + "/render.log";
    auto render = std::make_unique<ChildProcess>(options);
    ASSERT_TRUE(render->started());
    // Frame 3 on disk shows that the run is under way and has left files behind, which the second
    // half of the test needs. Stopping the server earlier could test a failed start instead.
    ASSERT_TRUE(
        wait_until([&] { return std::filesystem::exists(frames + "/frame-000003.png"); }, kLimit))
        << read_file(options.output_path);

    session.stop_server();
    // Only an exit by the program itself passes: a signal would give -1, and a run still going at
    // the limit nullopt.
    EXPECT_EQ(render->wait_for_exit(kLimit), 1);
    const std::string said = read_file(options.output_path);
    EXPECT_NE(said.find("ca32k-render: the display has gone away"), std::string::npos) << said;

    ChildOptions next;
    // Without --view, and into the directory the first run has already written to.
    next.command = {CA32K_RENDER_BINARY, "--generations", "2", "--frames", frames, "--force"};
    next.output_path = work + "/next.log";
    ChildProcess again(next);
    EXPECT_EQ(again.wait_for_exit(kLimit), 0) << read_file(next.output_path);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(frames)) {
        names.push_back(entry.path().filename().string());
    }
    // directory_iterator gives entries in no set order, so the names are sorted before they are
    // compared.
    std::sort(names.begin(), names.end());
    // Two generations make three frames, since generation 0 counts. Comparing the whole list also
    // proves that frame-000003.png of the first run is gone.
    EXPECT_EQ(names, (std::vector<std::string>{"frame-000000.png", "frame-000001.png",
                                               "frame-000002.png"}));
    remove_work_folder(work);
}

} // namespace
} // namespace ca32k::testing
