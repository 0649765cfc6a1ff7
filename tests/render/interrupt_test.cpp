// Ctrl+C (and SIGTERM) during a render: what was written stays valid, nothing half-written is
// left, and the exit code tells which signal stopped it.
#include "render_support.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>

namespace {

using namespace ca32k::testing;

// Starts a render far too long to finish, polls its frame directory until a few frames are there,
// sends the signal and waits for the exit. Only then are the files examined, as the directory
// keeps changing while the process lives. The number of frames found at the end is what the
// numbering and the video are checked against.
struct Counts {
    int frames = 0;
    int partial = 0;
};

Counts count_frames(const std::string& dir) {
    Counts counts;
    // The render may not have made the directory yet; with an error code the iterator is then
    // empty and the count is zero, so polling can begin at once.
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ignored)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("frame-") && name.ends_with(".png")) {
            ++counts.frames;
        } else {
            // Any other name counts, including temporaries such as .frame-000000.png.part, which
            // begin with a dot.
            ++counts.partial;
        }
    }
    return counts;
}

class Interrupt : public testing::TestWithParam<int> {};

TEST_P(Interrupt, LeavesAValidVideoAndWholeFrames) {
    const int signal_number = GetParam();
    TempDir dir;
    const std::string frames = dir.file("frames");
    Process render({"--generations", "100000000", "--video", "run.mp4", "--frames", frames, "--png",
                    "final.png"},
                   dir.path());
    ASSERT_TRUE(
        wait_until([&] { return count_frames(frames).frames >= 3; }, std::chrono::seconds(30)))
        << "no frames were written";
    kill(render.pid(), signal_number);
    const Finished finished = render.wait();
    // 130 for SIGINT and 143 for SIGTERM.
    EXPECT_EQ(finished.exit_code, 128 + signal_number) << finished.err;
    EXPECT_NE(finished.err.find("stopped at generation"), std::string::npos) << finished.err;

    const Counts counts = count_frames(frames);
    EXPECT_EQ(counts.partial, 0) << "a half-written frame was left";
    // Names are built from 0 up to the count, so a gap in the numbering fails as an unreadable
    // frame. More than three may have been written before the signal arrived.
    for (int index = 0; index < counts.frames; ++index) {
        char name[32];
        std::snprintf(name, sizeof name, "/frame-%06d.png", index);
        RgbImage frame;
        EXPECT_TRUE(read_png(frames + name, frame)) << name;
    }
    EXPECT_EQ(probe_video(dir.file("run.mp4"), dir.path())["nb_read_frames"],
              std::to_string(counts.frames));
    EXPECT_FALSE(file_exists(dir.file("final.png"))) << "an interrupted run has no final screen";
}

INSTANTIATE_TEST_SUITE_P(Signals, Interrupt, testing::Values(SIGINT, SIGTERM),
                         [](const testing::TestParamInfo<int>& info) {
                             return info.param == SIGINT ? "CtrlC" : "Sigterm";
                         });

} // namespace
