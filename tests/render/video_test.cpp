// Videos: what ffprobe finds in them, and exact pixels with lossless settings.
#include "render_support.h"
#include "run/headless_run.h"
#include "tools/video_encoder.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace ca32k::testing;

struct VideoCase {
    const char* name;
    const char* file;
    bool lossless;
    int scale;
    int made_at_scale; // H.264 and VP9 in yuv420p are made at an even scale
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
    EXPECT_EQ(fields["width"], std::to_string(320 * c.made_at_scale));
    EXPECT_EQ(fields["height"], std::to_string(200 * c.made_at_scale));
    const bool raised = c.made_at_scale != c.scale;
    EXPECT_EQ(lines_of(finished.err).size(), raised ? 1u : 0u) << finished.err;
    if (raised) {
        EXPECT_NE(finished.err.find("made at scale " + std::to_string(c.made_at_scale)),
                  std::string::npos)
            << finished.err;
    }
    EXPECT_EQ(fields["r_frame_rate"], std::to_string(c.fps) + "/1");
    if (*c.pixel_format != '\0') {
        EXPECT_EQ(fields["pix_fmt"], c.pixel_format);
    }
    if (c.lossless) {
        ca32k::HeadlessRun run;
        run.arguments = {"/V1", "/R3", "/W0"};
        run.generations = 4;
        const ca32k::ScreenCopy screen = ca32k::run_headless(run).screen;
        const std::vector<unsigned char> frame = decode_frame(dir.file(c.file), 2, dir.path());
        EXPECT_TRUE(frame == expected_rgb(screen.width, screen.height, screen.pixels, c.scale).rgb)
            << "frame 2 is not generation 4";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Formats, Video,
    testing::Values(VideoCase{"LosslessMp4", "run.mp4", true, 2, 2, 25, "h264", ""},
                    VideoCase{"LosslessWebm", "run.webm", true, 1, 1, 10, "vp9", ""},
                    VideoCase{"LosslessMp4Scale3", "run.mp4", true, 3, 3, 10, "h264", ""},
                    // What players play; an odd scale is raised to the next even one, so that
                    // the halved colour planes never mix two cells.
                    VideoCase{"Mp4Scale1", "run.mp4", false, 1, 2, 30, "h264", "yuv420p"},
                    VideoCase{"Mp4Scale2", "run.MP4", false, 2, 2, 30, "h264", "yuv420p"},
                    VideoCase{"Mp4Scale3", "run.mp4", false, 3, 4, 30, "h264", "yuv420p"},
                    VideoCase{"WebmScale1", "run.webm", false, 1, 2, 24, "vp9", "yuv420p"},
                    VideoCase{"WebmScale2", "run.webm", false, 2, 2, 24, "vp9", "yuv420p"},
                    VideoCase{"Gif", "run.gif", false, 1, 1, 25, "gif", ""}),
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

// x264 at 6400x4800 (--mode 3 --scale 8) took 11 GB with its default threads and lookahead, and
// 14 GB lossless; libvpx 3.7 and 5.5 GB. Large frames are encoded one at a time in slices, with a
// short lookahead (docs/performance.md gives the peaks measured with these).
TEST(Video, LargeFramesAreEncodedWithBoundedMemory) {
    struct BoundCase {
        ca32k::VideoFormat format;
        bool lossless;
        const char* option;
        const char* value;
    };
    const BoundCase cases[] = {
        {ca32k::VideoFormat::kMp4, false, "-x264-params",
         "sliced-threads=1:threads=8:rc-lookahead=10"},
        {ca32k::VideoFormat::kMp4, true, "-x264-params",
         "sliced-threads=1:threads=8:rc-lookahead=10"},
        {ca32k::VideoFormat::kWebm, false, "-lag-in-frames", "0"},
        {ca32k::VideoFormat::kWebm, true, "-lag-in-frames", "0"},
    };
    for (const BoundCase& c : cases) {
        for (const auto& [width, height, bounded] :
             {std::tuple{6400, 4800, true}, std::tuple{2400, 1800, true},
              std::tuple{1600, 1200, false}, std::tuple{320, 200, false}}) {
            ca32k::VideoSettings settings;
            settings.path = "run";
            settings.format = c.format;
            settings.lossless = c.lossless;
            settings.width = width;
            settings.height = height;
            const std::vector<std::string> arguments = ca32k::ffmpeg_arguments(settings);
            const auto at = std::find(arguments.begin(), arguments.end(), c.option);
            const std::string shown = std::string(c.option) + " at " + std::to_string(width) + "x" +
                                      std::to_string(height) + (c.lossless ? " lossless" : "");
            ASSERT_EQ(at != arguments.end(), bounded) << shown;
            if (bounded) {
                ASSERT_NE(at + 1, arguments.end());
                EXPECT_EQ(at[1], c.value) << shown;
            }
        }
    }
}

// The default is made to be shared (about half the size of high); --quality picks another, and
// a GIF, lossless or not, has no such setting.
TEST(Video, QualityChoosesTheConstantQuality) {
    struct QualityCase {
        ca32k::VideoFormat format;
        ca32k::VideoQuality quality;
        const char* crf;
    };
    const QualityCase cases[] = {
        {ca32k::VideoFormat::kMp4, ca32k::video_quality_for("medium"), "23"},
        {ca32k::VideoFormat::kMp4, ca32k::video_quality_for("high"), "18"},
        {ca32k::VideoFormat::kMp4, ca32k::video_quality_for("low"), "26"},
        {ca32k::VideoFormat::kWebm, ca32k::video_quality_for("medium"), "36"},
        {ca32k::VideoFormat::kWebm, ca32k::video_quality_for("high"), "30"},
        {ca32k::VideoFormat::kWebm, ca32k::video_quality_for("low"), "42"},
    };
    for (const QualityCase& c : cases) {
        ca32k::VideoSettings settings;
        settings.path = "run";
        settings.format = c.format;
        settings.quality = c.quality;
        settings.width = 640;
        settings.height = 400;
        const std::vector<std::string> arguments = ca32k::ffmpeg_arguments(settings);
        const auto at = std::find(arguments.begin(), arguments.end(), "-crf");
        ASSERT_NE(at, arguments.end());
        EXPECT_EQ(at[1], c.crf);
    }
    EXPECT_EQ(ca32k::VideoSettings{}.quality, ca32k::VideoQuality::kMedium);
}

// A 10 s 640x480 GIF came to 93 MB without a word; one estimated above 20 MB is named in one
// line before its encoding starts (the estimate within a few percent of what ffmpeg makes).
TEST(Video, ALargeGifIsNamedBeforeItsEncodingStarts) {
    TempDir dir;
    const std::string bin = fake_program(dir, "ffmpeg", "/bin/cat >/dev/null; printf gif >&3");
    struct GifCase {
        std::vector<std::string> arguments;
        const char* line; // "" for none
    };
    const GifCase cases[] = {
        {{"--mode", "2", "--generations", "299"},
         "big.gif will be about 92 MB (300 frames of 640x480)"},
        {{"--mode", "1", "--generations", "299", "--scale", "2", "--crop"},
         "big.gif will be about 48 MB (300 frames of 640x400)"},
        {{"--mode", "1", "--generations", "299", "--window", "0.5", "--crop", "--scale", "2"},
         ""}, // 300 frames of 320x200: 12 MB
        {{"--mode", "2", "--generations", "299", "--quiet"}, ""},
        {{"--mode", "2", "--generations", "20"}, ""},
    };
    for (const GifCase& c : cases) {
        std::vector<std::string> arguments = {"--video", "big.gif"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const Finished finished = run_render(arguments, dir.path(), {{"PATH", bin}});
        ASSERT_EQ(finished.exit_code, 0) << finished.err;
        if (*c.line == '\0') {
            EXPECT_EQ(finished.err, "") << c.arguments[3];
        } else {
            EXPECT_EQ(lines_of(finished.err).size(), 1u) << finished.err;
            EXPECT_NE(finished.err.find(c.line), std::string::npos) << finished.err;
        }
    }
}

} // namespace
