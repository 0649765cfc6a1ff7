// ca32k-render's standard streams and its child: closed descriptors are never taken by the
// video's pipe, a line that cannot be written to standard output is an error, and neither a
// stalled ffmpeg nor a FIFO nobody reads can hold the render after Ctrl+C or SIGTERM.
#include "render_support.h"
#include "run/headless_run.h"
#include "support/process_status.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sys/stat.h>

namespace {

using namespace ca32k::testing;
namespace fs = std::filesystem;

// With descriptors 0 and 1 closed, ffmpeg's pipe became descriptor 1 and the checksum lines
// went into the video. Standard output is now /dev/null opened for reading: the lines fail (and
// the failed run puts no video in place). What ffmpeg was given holds the frame alone.
TEST(Streams, ClosedStandardStreamsAreNeverTakenByTheVideosPipe) {
    TempDir dir;
    const std::string bin = fake_program(dir, "ffmpeg", "exec /bin/cat > given.rgb");
    const Finished finished = run_render_through_shell(
        "exec \"$0\" \"$@\" <&- >&-",
        {"--generations", "4", "--every", "1", "--checksum", "--video", "run.mp4", "--lossless"},
        dir.path(), {{"PATH", bin}});
    EXPECT_EQ(finished.exit_code, 1) << finished.err;
    EXPECT_NE(finished.err.find("cannot write standard output: Bad file descriptor"),
              std::string::npos)
        << finished.err;
    ca32k::HeadlessRun run;
    run.arguments = {"/V1", "/R1", "/W0"};
    run.generations = 0;
    const ca32k::ScreenCopy screen = ca32k::run_headless(run).screen;
    const std::string given = read_file(dir.file("given.rgb"));
    EXPECT_TRUE(std::vector<unsigned char>(given.begin(), given.end()) ==
                expected_rgb(screen.width, screen.height, screen.pixels, 1).rgb)
        << "ffmpeg was given something else than the run's first frame";
    EXPECT_FALSE(file_exists(dir.file("run.mp4")));

    // Nothing to say on standard output: its being closed does not matter.
    const Finished quiet = run_render_through_shell(
        "exec \"$0\" \"$@\" <&- >&-", {"--generations", "2", "--png", "final.png"}, dir.path());
    EXPECT_EQ(quiet.exit_code, 0) << quiet.err;
    RgbImage final_screen;
    EXPECT_TRUE(read_png(dir.file("final.png"), final_screen));
}

struct StandardOutputCase {
    const char* name;
    const char* shell;
    const char* script;
    std::vector<std::string> arguments;
    const char* reason;
};

class FailedStandardOutput : public testing::TestWithParam<StandardOutputCase> {};

// The checksum lines are an output: when they cannot be written the render says so and exits
// with 1, a closed pipe included (SIGPIPE is ignored, so the video in progress is finished).
TEST_P(FailedStandardOutput, IsAnError) {
    const StandardOutputCase& c = GetParam();
    TempDir dir;
    Process render(through_shell(c.script, c.arguments), dir.path(), {}, c.shell);
    const Finished finished = render.wait();
    EXPECT_EQ(finished.exit_code, 1) << finished.err;
    EXPECT_NE(finished.err.find(std::string("cannot write standard output: ") + c.reason),
              std::string::npos)
        << finished.err;
}

INSTANTIATE_TEST_SUITE_P(
    Streams, FailedStandardOutput,
    testing::Values(StandardOutputCase{"FullDisk",
                                       "/bin/sh",
                                       "exec \"$0\" \"$@\" >/dev/full",
                                       {"--generations", "3", "--checksum"},
                                       "No space left on device"},
                    StandardOutputCase{"Closed",
                                       "/bin/sh",
                                       "exec \"$0\" \"$@\" >&-",
                                       {"--generations", "3", "--checksum"},
                                       "Bad file descriptor"},
                    StandardOutputCase{"ClosedPipe",
                                       "/bin/bash",
                                       "set -o pipefail; \"$0\" \"$@\" | head -c1 >/dev/null",
                                       {"--generations", "100000", "--every", "1", "--checksum"},
                                       "Broken pipe"},
                    StandardOutputCase{"ClosedPipeWithAVideo",
                                       "/bin/bash",
                                       "set -o pipefail; \"$0\" \"$@\" | head -c1 >/dev/null",
                                       {"--generations", "100000", "--every", "1", "--checksum",
                                        "--video", "run.mp4"},
                                       "Broken pipe"}),
    [](const testing::TestParamInfo<StandardOutputCase>& info) { return info.param.name; });

struct StallCase {
    const char* name;
    const char* fake_ffmpeg; // "" for the real one
    const char* fifo;        // made before the run, "" for none
    std::vector<std::string> arguments;
    // The render is waiting on what stalls it.
    bool (*stalled)(const TempDir& dir, const Process& render);
    std::vector<std::string> left; // the names in the directory afterwards
};

bool fake_ffmpeg_started(const TempDir& dir, const Process&) {
    return file_exists(dir.file("ffmpeg.pid"));
}

bool waiting_on_a_child(const TempDir&, const Process& render) {
    return !children_of(render.pid()).empty() && process_state(render.pid()) == 'S';
}

bool waiting_after_the_last_frame(const TempDir& dir, const Process& render) {
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(dir.path(), ignored)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(".stdout-") &&
            read_file(entry.path().string()).find("\n20 ") != std::string::npos) {
            return process_state(render.pid()) == 'S';
        }
    }
    return false;
}

class Stall : public testing::TestWithParam<std::tuple<StallCase, int>> {};

// The pipe write and the wait restarted after the signal, so timeout could not stop the render
// and ffmpeg stayed behind. Now writing stops, ffmpeg has a few seconds, and is then ended.
TEST_P(Stall, CannotHoldOffCtrlCOrSigterm) {
    const StallCase& c = std::get<0>(GetParam());
    const int signal_number = std::get<1>(GetParam());
    TempDir dir;
    std::map<std::string, std::string> environment;
    if (*c.fake_ffmpeg != '\0') {
        environment["PATH"] = fake_program(dir, "ffmpeg", c.fake_ffmpeg);
    }
    if (*c.fifo != '\0') {
        ASSERT_EQ(mkfifo(dir.file(c.fifo).c_str(), 0600), 0);
    }
    Process render(c.arguments, dir.path(), environment);
    ASSERT_TRUE(wait_until([&] { return c.stalled(dir, render); }, std::chrono::seconds(30)))
        << "the render never stalled";
    const std::vector<pid_t> children = children_of(render.pid());

    kill(render.pid(), signal_number);
    const Finished finished = render.wait(std::chrono::seconds(30));
    EXPECT_EQ(finished.exit_code, 128 + signal_number) << finished.err;
    for (const pid_t child : children) {
        EXPECT_FALSE(process_exists(child)) << "ffmpeg was left behind";
    }
    EXPECT_EQ(names_in(dir.path()), c.left);
    if (*c.fifo != '\0') {
        EXPECT_TRUE(fs::is_fifo(dir.file(c.fifo)));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, Stall,
    testing::Combine(
        testing::Values(StallCase{"FfmpegThatNeverReads",
                                  "echo $$ > ffmpeg.pid; exec /bin/sleep 1000",
                                  "",
                                  {"--generations", "100000000", "--video", "run.mp4"},
                                  fake_ffmpeg_started,
                                  {"bin", "ffmpeg.pid"}},
                        StallCase{"FfmpegThatNeverEnds",
                                  "echo $$ > ffmpeg.pid; /bin/cat >/dev/null; exec /bin/sleep 1000",
                                  "",
                                  {"--generations", "100000000", "--video", "run.mp4"},
                                  fake_ffmpeg_started,
                                  {"bin", "ffmpeg.pid"}},
                        StallCase{"FifoAsTheVideo",
                                  "",
                                  "run.mp4",
                                  {"--generations", "100000000", "--video", "run.mp4"},
                                  waiting_on_a_child,
                                  {"run.mp4"}},
                        StallCase{"FifoAsTheFinalScreen",
                                  "",
                                  "final.png",
                                  {"--generations", "20", "--every", "1", "--checksum", "--png",
                                   "final.png"},
                                  waiting_after_the_last_frame,
                                  {"final.png"}}),
        testing::Values(SIGINT, SIGTERM)),
    [](const testing::TestParamInfo<std::tuple<StallCase, int>>& info) {
        return std::string(std::get<0>(info.param).name) +
               (std::get<1>(info.param) == SIGINT ? "CtrlC" : "Sigterm");
    });

} // namespace
