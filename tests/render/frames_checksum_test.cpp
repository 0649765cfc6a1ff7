// Frame sequences and checksum lines hold the headless run's own screens, in order.
#include "platform/headless/key_script.h"
#include "render_support.h"
#include "run/headless_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace {

using namespace ca32k::testing;

// One run and what it must produce. frame_generations lists the generation each numbered frame
// shows, and final_generation is where the run really stops, which is below generations when Esc
// ends it. Empty keys mean that no --keys option is passed.
struct RunCase {
    const char* name;
    std::uint64_t generations;
    std::uint64_t every;
    const char* keys;
    int scale;
    std::vector<std::uint64_t> frame_generations;
    std::uint64_t final_generation;
};

// Runs the system in process from its start up to the given generation and returns the result. The
// fixed arguments must agree with the --mode 1, --seed 7 and --window 0.5 of the test below. A
// script that does not parse is reported as a failure, but the run still goes on.
ca32k::HeadlessResult reference_screen(std::uint64_t generations, const char* keys) {
    ca32k::HeadlessRun run;
    run.arguments = {"/V1", "/R7", "/W0.5"};
    run.generations = generations;
    std::string error;
    EXPECT_TRUE(ca32k::parse_key_script(keys, run.keys, error)) << error;
    return ca32k::run_headless(run);
}

class FramesAndChecksums : public testing::TestWithParam<RunCase> {};

TEST_P(FramesAndChecksums, HoldTheHeadlessScreensInOrder) {
    const RunCase& c = GetParam();
    TempDir dir;
    const std::string frames = dir.file("frames");
    std::vector<std::string> arguments = {"--mode",
                                          "1",
                                          "--seed",
                                          "7",
                                          "--window",
                                          "0.5",
                                          "--generations",
                                          std::to_string(c.generations),
                                          "--every",
                                          std::to_string(c.every),
                                          "--scale",
                                          std::to_string(c.scale),
                                          "--frames",
                                          frames,
                                          "--checksum",
                                          "--raw",
                                          dir.file("final.raw"),
                                          "--png",
                                          dir.file("final.png")};
    if (*c.keys != '\0') {
        arguments.insert(arguments.end(), {"--keys", c.keys});
    }
    const Finished finished = run_render(arguments, dir.path());
    ASSERT_EQ(finished.exit_code, 0) << finished.err;

    std::vector<std::string> expected_lines;
    // A default-constructed directory_iterator is the end, so the distance is the number of
    // entries. The loop below opens just the expected names and would not notice a surplus frame.
    const auto frame_count = static_cast<std::size_t>(std::distance(
        std::filesystem::directory_iterator(frames), std::filesystem::directory_iterator()));
    EXPECT_EQ(frame_count, c.frame_generations.size()) << "frames besides the numbered ones";
    for (std::size_t index = 0; index < c.frame_generations.size(); ++index) {
        const std::uint64_t generation = c.frame_generations[index];
        // Each expected frame is a fresh run stopped at that generation with the whole key script,
        // so a key that took effect too early or too late in the child shows up as a wrong
        // picture.
        const ca32k::ScreenCopy screen = reference_screen(generation, c.keys).screen;
        RgbImage frame;
        char name[32];
        // Files are numbered by index and not by generation: with --every 3, frame-000002.png
        // shows generation 6.
        std::snprintf(name, sizeof name, "/frame-%06zu.png", index);
        ASSERT_TRUE(read_png(frames + name, frame)) << name;
        const RgbImage expected = expected_rgb(screen.width, screen.height, screen.pixels, c.scale);
        EXPECT_EQ(frame.width, expected.width);
        EXPECT_EQ(frame.height, expected.height);
        // Comparing inside EXPECT_TRUE keeps a mismatch from printing the pixel data; the message
        // names the frame instead.
        EXPECT_TRUE(frame.rgb == expected.rgb) << name << " is not generation " << generation;
        // The checksum covers the unscaled 16-bit pixels, so --scale must not affect it.
        expected_lines.push_back(std::to_string(generation) + " " +
                                 sha256_hex(raw_bytes(screen.pixels)));
    }
    const ca32k::HeadlessResult last = reference_screen(c.generations, c.keys);
    // Checks the table itself against the in-process run: with Esc at 7, a run of 12 generations
    // must stop after 7 sweeps. A wrong entry stops the test here, before it is used in the
    // expected output.
    ASSERT_EQ(last.sweeps, c.final_generation);
    // The final line is printed even when the last frame already shows that generation:
    // EveryGeneration expects five frame lines up to "4 ..." and then "final 4 ...".
    expected_lines.push_back("final " + std::to_string(c.final_generation) + " " +
                             sha256_hex(raw_bytes(last.screen.pixels)));
    EXPECT_EQ(lines_of(finished.out), expected_lines);

    // The raw file stays at the screen's own size, while the PNG below is enlarged by the scale.
    const std::string raw = read_file(dir.file("final.raw"));
    EXPECT_TRUE(std::vector<unsigned char>(raw.begin(), raw.end()) ==
                raw_bytes(last.screen.pixels));
    RgbImage png;
    ASSERT_TRUE(read_png(dir.file("final.png"), png));
    EXPECT_TRUE(
        png.rgb ==
        expected_rgb(last.screen.width, last.screen.height, last.screen.pixels, c.scale).rgb);
}

// In the first case frames fall on the multiples of 3 up to 18. Generation 20 is not one of them,
// so it appears in the final line, the raw file and the PNG but gets no frame.
INSTANTIATE_TEST_SUITE_P(
    Runs, FramesAndChecksums,
    testing::Values(
        // A grey switch and a new pattern on the way, frames enlarged.
        RunCase{"KeysOnTheWay", 20, 3, "7:g,13:x", 2, {0, 3, 6, 9, 12, 15, 18}, 20},
        RunCase{"FirstPatternOnly", 0, 1, "", 1, {0}, 0},
        // Esc ends the run between two frames; the last screen is that of the Esc.
        RunCase{"EndedByEsc", 12, 5, "7:esc", 3, {0, 5}, 7},
        RunCase{"EveryGeneration", 4, 1, "", 1, {0, 1, 2, 3, 4}, 4}),
    [](const testing::TestParamInfo<RunCase>& info) { return info.param.name; });

// The window is kept as text because it goes unchanged both to --window and into the /W argument.
// The rectangle is in screen pixels, before scaling.
struct CropCase {
    const char* window;
    int x, y, width, height; // the painted area: the window and its mirror images
};

std::vector<std::uint16_t> cropped(const ca32k::ScreenCopy& screen, const CropCase& c) {
    std::vector<std::uint16_t> pixels;
    for (int y = c.y; y < c.y + c.height; ++y) {
        for (int x = c.x; x < c.x + c.width; ++x) {
            pixels.push_back(screen.pixels[static_cast<std::size_t>(y) * screen.width + x]);
        }
    }
    return pixels;
}

class Crop : public testing::TestWithParam<CropCase> {};

// Frames, the final PNG and a lossless video of the painted part alone, exact to the bit; the
// checksums and --raw stay those of the whole screen.
TEST_P(Crop, WritesThePaintedAreaExactlyAndKeepsTheChecksums) {
    const CropCase& c = GetParam();
    TempDir dir;
    // Options shared by the cropped and the uncropped run. The raw file's name has to stay last,
    // since the second run replaces it through back().
    const std::vector<std::string> run = {"--seed",        "5",     "--window", c.window,
                                          "--generations", "6",     "--every",  "3",
                                          "--checksum",    "--raw", "final.raw"};
    std::vector<std::string> arguments = run;
    arguments.insert(arguments.end(), {"--crop", "--scale", "3", "--frames", "frames", "--png",
                                       "final.png", "--video", "run.mp4", "--lossless"});
    const Finished finished = run_render(arguments, dir.path());
    ASSERT_EQ(finished.exit_code, 0) << finished.err;
    std::vector<std::string> uncropped = run;
    uncropped.back() = "whole.raw";
    const Finished whole = run_render(uncropped, dir.path());
    ASSERT_EQ(whole.exit_code, 0) << whole.err;
    EXPECT_EQ(finished.out, whole.out) << "--crop changed a checksum";
    EXPECT_EQ(read_file(dir.file("final.raw")), read_file(dir.file("whole.raw")));

    for (const std::uint64_t generation : {0, 3, 6}) {
        ca32k::HeadlessRun reference;
        // The command line gives no --mode, so the pictures match only if the program's default is
        // the mode that /V1 selects.
        reference.arguments = {"/V1", "/R5", std::string("/W") + c.window};
        reference.generations = generation;
        const ca32k::ScreenCopy screen = ca32k::run_headless(reference).screen;
        const RgbImage expected = expected_rgb(c.width, c.height, cropped(screen, c), 3);
        RgbImage frame;
        // Generations 0, 3 and 6 are frames 0, 1 and 2. The five literal zeros leave room for one
        // digit, so an index of 10 or more would need real padding.
        const std::string name = "frames/frame-00000" + std::to_string(generation / 3) + ".png";
        ASSERT_TRUE(read_png(dir.file(name), frame)) << name;
        EXPECT_EQ(frame.width, 3 * c.width);
        EXPECT_EQ(frame.height, 3 * c.height);
        EXPECT_TRUE(frame.rgb == expected.rgb) << name;
        // The video takes the same frames as the PNG sequence, so the index is the same. Exact
        // equality is fair only because of --lossless.
        EXPECT_TRUE(decode_frame(dir.file("run.mp4"), static_cast<int>(generation / 3),
                                 dir.path()) == expected.rgb)
            << "video frame " << generation / 3;
        // The run ends on a multiple of --every, so the final PNG must equal the last frame.
        if (generation == 6) {
            RgbImage final_png;
            ASSERT_TRUE(read_png(dir.file("final.png"), final_png));
            EXPECT_TRUE(final_png.rgb == expected.rgb);
        }
    }
}

// The window factor 0.5 at 320x200: columns 80 to 239, rows 50 to 149; 0.9 (in single
// precision): 143 to 176 and 89 to 110; 0: the whole screen.
INSTANTIATE_TEST_SUITE_P(Windows, Crop,
                         testing::Values(CropCase{"0.5", 80, 50, 160, 100},
                                         CropCase{"0.9", 143, 89, 34, 22},
                                         CropCase{"0", 0, 0, 320, 200}),
                         [](const testing::TestParamInfo<CropCase>& info) {
                             // GoogleTest does not allow a dot in a parameter name, so 0.5 becomes
                             // Factor05. The names must stay distinct after the dots are gone.
                             std::string name = std::string("Factor") + info.param.window;
                             name.erase(std::remove(name.begin(), name.end(), '.'), name.end());
                             return name;
                         });

TEST(Checksum, WithoutEveryIsOneLineForTheFinalScreen) {
    TempDir dir;
    const Finished finished =
        run_render({"--generations", "9", "--checksum", "--raw", dir.file("s.raw")}, dir.path());
    ASSERT_EQ(finished.exit_code, 0) << finished.err;
    const std::string raw = read_file(dir.file("s.raw"));
    // Comparing the whole output also proves that no line for an earlier generation is printed.
    // Hashing the file's own bytes ties the checksum to what --raw writes.
    EXPECT_EQ(finished.out,
              "final 9 " + sha256_hex(std::vector<unsigned char>(raw.begin(), raw.end())) + "\n");
}

} // namespace
