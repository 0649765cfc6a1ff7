// Batches of seeds (--seed A-B or A,B,... with --jobs): one child process a seed, output in seed
// order and the same as each seed's own run, bad ranges and name patterns refused, a failed seed
// ending the batch, and Ctrl+C passed on to every child.
#include "render_support.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>

namespace {

using namespace ca32k::testing;
namespace fs = std::filesystem;

// Every option a child must be given, so that a batch's seed renders as the seed alone does.
const std::vector<std::string> kRun = {
    "--mode", "1",       "--window", "0.5",     "--gray", "--generations", "6",          "--keys",
    "3:x",    "--every", "2",        "--scale", "2",      "--crop",        "--checksum", "--bench"};

TEST(Batch, WritesInSeedOrderWhatEachSeedWritesAlone) {
    TempDir dir;
    std::vector<std::string> batch = kRun;
    batch.insert(batch.end(), {"--seed", "4-6,-2", "--jobs", "3", "--png", "p-%d.png", "--raw",
                               "r-%d.raw", "--frames", "f-%d"});
    const Finished finished = run_render(batch, dir.path());
    ASSERT_EQ(finished.exit_code, 0) << finished.err;
    EXPECT_EQ(finished.err, "");

    std::vector<std::string> expected;
    for (const char* seed : {"4", "5", "6", "-2"}) {
        std::vector<std::string> alone = kRun;
        alone.insert(alone.end(), {"--seed", seed, "--png", "alone.png", "--raw", "alone.raw",
                                   "--frames", "alone", "--force"});
        const Finished single = run_render(alone, dir.path());
        ASSERT_EQ(single.exit_code, 0) << single.err;
        for (const std::string& line : lines_of(single.out)) {
            if (!line.starts_with("bench:")) { // times differ from run to run
                expected.push_back("seed " + std::string(seed) + " " + line);
            }
        }
        const std::string s = seed;
        EXPECT_EQ(read_file(dir.file("p-" + s + ".png")), read_file(dir.file("alone.png"))) << s;
        EXPECT_EQ(read_file(dir.file("r-" + s + ".raw")), read_file(dir.file("alone.raw"))) << s;
        EXPECT_EQ(names_in(dir.file("f-" + s)), names_in(dir.file("alone"))) << s;
        for (const std::string& frame : names_in(dir.file("alone"))) {
            EXPECT_EQ(read_file(dir.file("f-" + s + "/" + frame)),
                      read_file(dir.file("alone/" + frame)))
                << s << " " << frame;
        }
    }
    std::vector<std::string> lines;
    int bench_lines = 0;
    for (const std::string& line : lines_of(finished.out)) {
        if (line.find(" bench: ") != std::string::npos) {
            ++bench_lines;
        } else {
            lines.push_back(line);
        }
    }
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(bench_lines, 8) << finished.out;
}

TEST(Batch, BadRangesAndNamePatternsAreRefused) {
    TempDir dir;
    const std::vector<std::pair<std::vector<std::string>, const char*>> cases = {
        {{"--seed", "5-1", "--checksum"}, "the range 5-1 goes down"},
        {{"--seed", "1-70000", "--checksum"}, "70000 is not a seed from -32768 to 65535"},
        {{"--seed", "-40000--1", "--checksum"}, "-40000 is not a seed"},
        {{"--seed", "1,,2", "--checksum"}, "is not a seed, a range A-B or a list"},
        {{"--seed", "1-", "--checksum"}, "is not a seed, a range A-B or a list"},
        {{"--seed", "a-b", "--checksum"}, "is not a seed, a range A-B or a list"},
        {{"--seed", "1-3", "--png", "x.png"}, "--png: 'x.png' needs exactly one %d"},
        {{"--seed", "1-3", "--raw", "x-%d-%d.raw"}, "--raw: 'x-%d-%d.raw' needs exactly one %d"},
        {{"--seed", "1,2", "--frames", "f-%d-100%"}, "--frames: 'f-%d-100%' needs exactly one"},
        {{"--seed", "1,2", "--video", "v-%s.mp4"}, "--video: 'v-%s.mp4' needs exactly one %d"},
        {{"--seed", "1-3", "--view"}, "--view shows one run"},
        {{"--jobs", "2", "--checksum"}, "--jobs needs several seeds"},
        {{"--seed", "1-2", "--jobs", "0", "--checksum"}, "--jobs"},
        {{"--seed", "1-2", "--jobs", "1025", "--checksum"}, "--jobs"},
    };
    for (const auto& [arguments, message] : cases) {
        const Finished finished = run_render(arguments, dir.path());
        EXPECT_EQ(finished.exit_code, 2) << arguments[1];
        EXPECT_EQ(lines_of(finished.err).size(), 1u) << finished.err;
        EXPECT_NE(finished.err.find(message), std::string::npos) << finished.err;
        EXPECT_EQ(finished.out, "");
    }
    EXPECT_TRUE(names_in(dir.path()).empty());
}

// Seed 3's picture cannot be written: its message comes with its seed, no later seed is begun,
// and the batch ends with its exit code.
TEST(Batch, AFailedSeedEndsTheBatch) {
    TempDir dir;
    fs::create_directory(dir.file("p-3.png"));
    const Finished finished = run_render(
        {"--seed", "1-9", "--jobs", "1", "--generations", "3", "--png", "p-%d.png"}, dir.path());
    EXPECT_EQ(finished.exit_code, 1) << finished.err;
    EXPECT_NE(finished.err.find("ca32k-render: seed 3: cannot write p-3.png"), std::string::npos)
        << finished.err;
    EXPECT_NE(finished.err.find("seed 3 failed; 6 seeds were not begun"), std::string::npos)
        << finished.err;
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"p-1.png", "p-2.png", "p-3.png"}));
}

// Standard output closed by its reader: the seeds in progress are stopped, no other is begun.
TEST(Batch, AClosedStandardOutputEndsTheBatch) {
    TempDir dir;
    Process render(through_shell("set -o pipefail; \"$0\" \"$@\" | head -c1 >/dev/null",
                                 {"--seed", "1-30", "--jobs", "2", "--generations", "100000000",
                                  "--every", "1", "--checksum"}),
                   dir.path(), {}, "/bin/bash");
    const Finished finished = render.wait(std::chrono::seconds(30));
    EXPECT_EQ(finished.exit_code, 1) << finished.err;
    EXPECT_NE(finished.err.find("cannot write standard output: Broken pipe"), std::string::npos)
        << finished.err;
}

// At most --jobs children at once; Ctrl+C reaches each of them once (they are in process groups
// of their own), and each leaves a valid video and no temporary.
TEST(Batch, CtrlCStopsEveryChildCleanly) {
    TempDir dir;
    Process render({"--seed", "1-6", "--jobs", "2", "--generations", "100000000", "--video",
                    "v-%d.mp4", "--quiet"},
                   dir.path());
    std::size_t most = 0;
    ASSERT_TRUE(wait_until(
        [&] {
            const std::vector<pid_t> children = children_of(render.pid());
            most = std::max(most, children.size());
            int encoding = 0; // each has ffmpeg writing frames
            for (const std::string& name : names_in(dir.path())) {
                std::error_code ignored;
                encoding += name.ends_with(".part") && fs::file_size(dir.file(name), ignored) > 0;
            }
            return encoding == 2;
        },
        std::chrono::seconds(30)));
    const std::vector<pid_t> children = children_of(render.pid());
    EXPECT_EQ(children.size(), 2u);
    kill(render.pid(), SIGINT);
    const Finished finished = render.wait();
    EXPECT_LE(most, 2u);
    EXPECT_EQ(finished.exit_code, 130) << finished.err;
    EXPECT_NE(finished.err.find("stopped with 2 of 6 seeds begun"), std::string::npos)
        << finished.err;
    for (const pid_t child : children) {
        EXPECT_FALSE(process_exists(child));
    }
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"v-1.mp4", "v-2.mp4"}))
        << finished.err;
    for (const char* video : {"v-1.mp4", "v-2.mp4"}) {
        EXPECT_NE(probe_video(dir.file(video), dir.path())["nb_read_frames"], "") << video;
    }
}

} // namespace
