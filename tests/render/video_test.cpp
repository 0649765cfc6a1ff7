// Videos: what ffprobe finds in them, and exact pixels with lossless settings.
#include "render_support.h"
#include "tools/headless_run.h"

#include <gtest/gtest.h>

namespace {

using namespace render_test;

struct VideoCase {
    const char* name;
    const char* file;
    bool lossless;
    int scale;
    int fps;
    const char* codec;
    const char* pixel_format; // "" where it does not matter
};

class Video : public testing::TestWithParam<VideoCase> {};

// Six generations, a frame every second one: generations 0, 2, 4, 6.
TEST_P(Video, HasTheFramesSizeAndRateAsked) {
    const VideoCase& c = GetParam();
    TempDir dir;
    std::vector<std::string> arguments = {
        "--seed",  "3",     "--generations",       "6",       "--every",
        "2",       "--fps", std::to_string(c.fps), "--scale", std::to_string(c.scale),
        "--video", c.file};
    if (c.lossless) {
        arguments.push_back("--lossless");
    }
    const Finished finished = run_render(arguments, dir.path());
    ASSERT_EQ(finished.exit_code, 0) << finished.err;

    auto fields = probe_video(dir.file(c.file), dir.path());
    EXPECT_EQ(fields["codec_name"], c.codec);
    EXPECT_EQ(fields["nb_read_frames"], "4");
    EXPECT_EQ(fields["width"], std::to_string(320 * c.scale));
    EXPECT_EQ(fields["height"], std::to_string(200 * c.scale));
    EXPECT_EQ(fields["r_frame_rate"], std::to_string(c.fps) + "/1");
    if (*c.pixel_format != '\0') {
        EXPECT_EQ(fields["pix_fmt"], c.pixel_format);
    }
    if (c.lossless) {
        ca32k::HeadlessRun run;
        run.arguments = {"/V1", "/R3", "/W0"};
        run.generations = 4;
        const ca32k::HeadlessResult screen = ca32k::run_headless(run);
        const std::vector<unsigned char> frame = decode_frame(dir.file(c.file), 2, dir.path());
        EXPECT_TRUE(frame == expected_rgb(screen.width, screen.height, screen.pixels, c.scale).rgb)
            << "frame 2 is not generation 4";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Formats, Video,
    testing::Values(VideoCase{"LosslessMp4", "run.mp4", true, 2, 25, "h264", ""},
                    VideoCase{"LosslessWebm", "run.webm", true, 1, 10, "vp9", ""},
                    // Odd enlargements keep each cell's colour whole, even ones may halve it.
                    VideoCase{"Mp4Scale1", "run.mp4", false, 1, 30, "h264", "yuv444p"},
                    VideoCase{"Mp4Scale2", "run.MP4", false, 2, 30, "h264", "yuv420p"},
                    VideoCase{"WebmScale2", "run.webm", false, 2, 24, "vp9", "yuv420p"},
                    VideoCase{"Gif", "run.gif", false, 1, 25, "gif", ""}),
    [](const testing::TestParamInfo<VideoCase>& info) { return info.param.name; });

// The output name is one argument and always a local file: neither an option nor a protocol.
TEST(Video, NameIsNeverReadAsAnOptionOrAProtocol) {
    TempDir dir;
    for (const std::string name : {"-y -i x.mp4", "pipe:1.gif"}) {
        const Finished finished = run_render({"--generations", "1", "--video=" + name}, dir.path());
        ASSERT_EQ(finished.exit_code, 0) << name << ": " << finished.err;
        EXPECT_EQ(finished.out, "") << name;
        EXPECT_EQ(probe_video(dir.file(name), dir.path())["nb_read_frames"], "2") << name;
    }
}

} // namespace
