// Ctrl+C, SIGTERM and every other signal that would end the program during a render: what was
// written stays valid, nothing half-written is left, and the exit code tells which signal
// stopped it.
#include "render_support.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>

namespace {

using namespace ca32k::testing;

// The tally of one pass over a frame directory. A name that is not frame-*.png goes to partial, so
// a temporary such as .frame-000003.png.part counts there.
struct Counts {
    int frames = 0;
    int partial = 0;
};

// A directory that does not exist yet gives an empty iteration through the error code instead of
// an exception, so the test can poll with this before the render has created it.
Counts count_frames(const std::string& dir) {
    Counts counts;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ignored)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("frame-") && name.ends_with(".png")) {
            ++counts.frames;
        } else {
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
    // The generation count is far too large to finish in the test's time, so only the signal can
    // end this run.
    Process render({"--quiet", "--generations", "100000000", "--video", "run.mp4", "--frames",
                    frames, "--png", "final.png"},
                   dir.path());
    // Three whole frames show that the render is well under way, with its outputs open, when the
    // signal comes.
    ASSERT_TRUE(
        wait_until([&] { return count_frames(frames).frames >= 3; }, std::chrono::seconds(30)))
        << "no frames were written";
    kill(render.pid(), signal_number);
    const Finished finished = render.wait();
    // The shell's convention: SIGINT is 2, so Ctrl+C gives 130. The message checked next tells an
    // orderly stop from death by the signal's default action, which prints nothing.
    EXPECT_EQ(finished.exit_code, 128 + signal_number) << finished.err;
    EXPECT_NE(finished.err.find("stopped at generation"), std::string::npos) << finished.err;
    EXPECT_EQ(lines_of(finished.err).size(), 1u)
        << "ffmpeg's own lines about the frame cut short:\n"
        << finished.err;

    const Counts counts = count_frames(frames);
    EXPECT_EQ(counts.partial, 0) << "a half-written frame was left";
    // Frames must be numbered without a gap from 0: with a count of 5, frame-000000.png to
    // frame-000004.png must all decode.
    for (int index = 0; index < counts.frames; ++index) {
        char name[32];
        std::snprintf(name, sizeof name, "/frame-%06d.png", index);
        RgbImage frame;
        EXPECT_TRUE(read_png(frames + name, frame)) << name;
    }
    // The video must hold exactly as many frames as there are PNG files, so neither output may run
    // ahead of the other.
    EXPECT_EQ(probe_video(dir.file("run.mp4"), dir.path())["nb_read_frames"],
              std::to_string(counts.frames));
    EXPECT_FALSE(file_exists(dir.file("final.png"))) << "an interrupted run has no final screen";
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"frames", "run.mp4"}))
        << "the video's temporary was left";
}

// SIGHUP to SIGALRM ended the render without clean-up, leaving .run.mp4.<random>.part behind.
INSTANTIATE_TEST_SUITE_P(Signals, Interrupt,
                         testing::Values(SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2,
                                         SIGALRM, SIGXCPU, SIGRTMIN + 3),
                         [](const testing::TestParamInfo<int>& info) {
                             // Test names may hold only letters, digits and underscores. Real-time
                             // signals have no abbreviation, so they are named by their distance
                             // from SIGRTMIN: SIGRTMIN + 3 becomes Realtime3.
                             return info.param == SIGINT ? std::string("CtrlC")
                                    : info.param >= SIGRTMIN
                                        ? "Realtime" + std::to_string(info.param - SIGRTMIN)
                                        : std::string(sigabbrev_np(info.param));
                         });

// A signal ignored from the start (nohup) stays ignored: the SIGTERM after it is the one that
// stops the render cleanly.
TEST(Interrupt, AnIgnoredHangUpStaysIgnored) {
    TempDir dir;
    const std::string frames = dir.file("frames");
    // An ignored signal stays ignored across exec, which is how the render inherits it. The exec
    // also keeps the process number, so the signals below reach the render and not a shell around
    // it.
    Process render(through_shell("trap '' HUP; exec \"$0\" \"$@\"",
                                 {"--generations", "100000000", "--frames", frames}),
                   dir.path(), {}, "/bin/sh");
    ASSERT_TRUE(wait_until([&] { return file_exists(frames + "/frame-000003.png"); },
                           std::chrono::seconds(30)));
    kill(render.pid(), SIGHUP);
    kill(render.pid(), SIGTERM);
    const Finished finished = render.wait();
    // Had SIGHUP ended the run, this would be 129 and not 143.
    EXPECT_EQ(finished.exit_code, 128 + SIGTERM) << finished.err;
    EXPECT_NE(finished.err.find("stopped at generation"), std::string::npos) << finished.err;
}

} // namespace
