// Bad values and combinations of the options, missing ffmpeg and outputs that cannot be written:
// one line on standard error, the exit code, and no work done.
#include "render_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace {

using namespace ca32k::testing;

// One command line ca32k-render must refuse, with the text its error has to contain. The tests
// below keep these in tables and pass each row to expect_usage_error, so covering another refusal
// takes only a new row.
struct ErrorCase {
    std::vector<std::string> arguments;
    // Looked up as a substring, so a row can pin just the option's name or, where two refusals
    // could be confused, the wording as well.
    const char* message; // a part of the one line on standard error
};

// Runs the command line in `dir` and checks everything a refusal promises: exit code 2, a single
// line on standard error containing the message, nothing on standard output. The checks are
// EXPECTs, so one bad row does not hide the rows after it. The callers share one directory across
// a table, and can look there afterwards for anything a refused run left.
void expect_usage_error(const ErrorCase& c, const std::string& dir) {
    const Finished finished = run_render(c.arguments, dir);
    // The rows run in one loop, so each failure message carries the command line to tell which row
    // broke.
    std::string shown;
    for (const std::string& argument : c.arguments) {
        shown += argument + " ";
    }
    // 2 stands for a command line that is refused; outputs that fail although the command line is
    // well formed give 1, as in OutputsThatCannotBeWritten.
    EXPECT_EQ(finished.exit_code, 2) << shown;
    EXPECT_EQ(lines_of(finished.err).size(), 1u) << shown << "\n" << finished.err;
    EXPECT_NE(finished.err.find(c.message), std::string::npos) << shown << "\n" << finished.err;
    EXPECT_EQ(finished.out, "") << shown;
}

TEST(RenderErrors, BadValuesOfTheOptions) {
    TempDir dir;
    // Each value is given along with the option it depends on (--fps with --video, --every with
    // --checksum), so the refusal is about the value and not about a missing companion.
    // 99999999999999999999 is more than 64 bits can hold, and "nan" compares false with
    // everything, so a plain `rate <= 0` test would let it through.
    const std::vector<ErrorCase> cases = {
        {{"--video", "run.avi"}, "--video"},
        {{"--video", "mp4"}, "--video"},
        {{"--video", ""}, "--video"},
        {{"--frames", ""}, "--frames"},
        {{"--png", ""}, "--png"},
        {{"--raw", ""}, "--raw"},
        {{"--video", "a.mp4", "--fps", "0"}, "--fps"},
        {{"--video", "a.mp4", "--fps", "121"}, "--fps"},
        {{"--video", "a.mp4", "--fps", "2.5"}, "--fps"},
        {{"--video", "a.mp4", "--fps", "abc"}, "--fps"},
        {{"--checksum", "--every", "0"}, "--every"},
        {{"--checksum", "--every", "-1"}, "--every"},
        {{"--checksum", "--every", "1.5"}, "--every"},
        {{"--checksum", "--every", "99999999999999999999"}, "--every"},
        {{"--png", "a.png", "--scale", "0"}, "--scale"},
        {{"--png", "a.png", "--scale", "9"}, "--scale"},
        {{"--png", "a.png", "--scale", "x"}, "--scale"},
        {{"--view", "--rate", "0"}, "--rate"},
        {{"--view", "--rate", "-5"}, "--rate"},
        {{"--view", "--rate", "nan"}, "--rate"},
        {{"--view", "--rate", "inf"}, "--rate"},
        {{"--view", "--rate", "fast"}, "--rate"},
        {{"--generations", "-1"}, "--generations"},
        {{"--video", "a.mp4", "--quality", "best"}, "--quality"},
        {{"--video", "a.mp4", "--quality", ""}, "--quality"},
    };
    for (const ErrorCase& c : cases) {
        expect_usage_error(c, dir.path());
    }
}

TEST(RenderErrors, OptionsThatNeedAnother) {
    TempDir dir;
    // The values here are fine on their own; what is wrong is the combination. The longer messages
    // separate refusals of one option: --quality alone needs --video, while with --video it still
    // clashes with --lossless or a GIF.
    const std::vector<ErrorCase> cases = {
        {{"--fps", "25"}, "--fps needs --video"},
        {{"--every", "2"}, "--every needs"},
        {{"--scale", "2"}, "--scale needs"},
        {{"--lossless"}, "--lossless needs --video"},
        {{"--lossless", "--video", "a.gif"}, "--lossless"},
        {{"--force"}, "--force needs --frames"},
        {{"--rate", "5"}, "--rate needs --view"},
        {{"--view", "--keys", "3:g"}, "--keys"},
        {{"--bench", "--generations", "0"}, "--bench"},
        {{"--quality", "high"}, "--quality needs --video"},
        {{"--quality", "low", "--video", "a.mp4", "--lossless"}, "--quality: --lossless"},
        {{"--quality", "low", "--video", "a.gif"}, "--quality: a GIF"},
        {{"--crop"}, "--crop needs"},
        {{"--crop", "--raw", "a.raw"}, "--crop needs"},
    };
    for (const ErrorCase& c : cases) {
        expect_usage_error(c, dir.path());
    }
    // Two rows name a.gif as their video, so the refusal has to come before the output is created.
    EXPECT_FALSE(file_exists(dir.file("a.gif")));
}

// "--png --checksum" wrote a file named --checksum and printed nothing; "--frames --force" made
// a directory --force.
TEST(RenderErrors, AnOptionIsNeverTakenAsAValue) {
    TempDir dir;
    // In each row an option's value is missing and the next word starts with a dash. A lone "-" is
    // refused the same way.
    const std::vector<ErrorCase> cases = {
        {{"--png", "--checksum"}, "--png: '--checksum' is an option"},
        {{"--raw", "--png", "x.png"}, "--raw: '--png' is an option"},
        {{"--frames", "--force"}, "--frames: '--force' is an option"},
        {{"--video", "--lossless"}, "--video: '--lossless' is an option"},
        {{"--keys", "--checksum"}, "--keys: '--checksum' is an option"},
        {{"--checksum", "--png", "-"}, "--png: '-' is an option"},
    };
    for (const ErrorCase& c : cases) {
        expect_usage_error(c, dir.path());
    }
    // names_in skips the files that capture the runs' own output, so an empty list means no
    // refused run created anything.
    EXPECT_TRUE(names_in(dir.path()).empty());

    // Such a name can still be given, joined to its option.
    const Finished joined = run_render({"--generations", "1", "--png=--checksum"}, dir.path());
    EXPECT_EQ(joined.exit_code, 0) << joined.err;
    // Decoding the file shows that a real picture was written under that odd name, not merely that
    // the option was accepted.
    RgbImage picture;
    EXPECT_TRUE(read_png(dir.file("--checksum"), picture));
}

// The keyboard buffer holds 15 keystrokes and a sweep takes one: a 16th waiting was dropped.
TEST(RenderErrors, KeysBeyondTheKeyboardBufferAreRefused) {
    TempDir dir;
    // Builds a key list by joining copies with commas: repeated("5:x", 3) gives "5:x,5:x,5:x".
    auto repeated = [](const std::string& entry, int times) {
        std::string list;
        for (int i = 0; i < times; ++i) {
            list += (list.empty() ? "" : ",") + entry;
        }
        return list;
    };
    // The third row overflows only by carrying keys over: 10 typed at generation 5, one taken by
    // the sweep, 9 left, and 7 more at generation 6 make 16.
    const std::vector<ErrorCase> cases = {
        {{"--keys", repeated("5:x", 16)}, "16 keys would be waiting at generation 5"},
        {{"--keys", repeated("0:x", 16)}, "at generation 0"},
        {{"--keys", repeated("5:x", 10) + "," + repeated("6:y", 7)}, "at generation 6"},
    };
    for (const ErrorCase& c : cases) {
        expect_usage_error(c, dir.path());
        // Run again because expect_usage_error does not hand back the output, and the line must
        // also state the buffer's size.
        const Finished finished = run_render(c.arguments, dir.path());
        EXPECT_NE(finished.err.find("holds (15"), std::string::npos) << finished.err;
    }
    // Lists that just fit or stay below the limit. After 15 keys at generation 5 one is taken, so
    // 6:y brings the count back to 15; 10 keys at 5 are down to 8 by generation 7, and 6 more make
    // 14.
    for (const std::string& keys :
         {repeated("5:x", 15), repeated("0:x", 15), repeated("5:x", 15) + ",6:y",
          repeated("5:x", 10) + "," + repeated("7:y", 6)}) {
        const Finished fits = run_render({"--keys", keys, "--checksum"}, dir.path());
        EXPECT_EQ(fits.exit_code, 0) << keys << ": " << fits.err;
    }
}

TEST(RenderErrors, WithNoOutputAskedItSaysWhichThereAre) {
    TempDir dir;
    const Finished finished = run_render({"--generations", "5"}, dir.path());
    // Asking for no output is not a usage error: the run succeeds and standard error carries one
    // line of advice.
    EXPECT_EQ(finished.exit_code, 0);
    EXPECT_EQ(finished.out, "");
    ASSERT_EQ(lines_of(finished.err).size(), 1u) << finished.err;
    for (const char* option : {"--png", "--raw", "--checksum", "--video", "--frames", "--view"}) {
        EXPECT_NE(finished.err.find(option), std::string::npos) << finished.err;
    }
}

TEST(RenderErrors, NoFfmpegOnPathStopsBeforeAnyWork) {
    TempDir dir;
    const std::string empty_bin = dir.file("bin");
    std::filesystem::create_directory(empty_bin);
    // PATH is replaced by an empty directory, so an ffmpeg installed on the machine cannot be
    // found. The frames and the PNG are asked for too, to show that the missing program stops
    // every output and not just the video.
    const Finished finished =
        run_render({"--video", "run.mp4", "--frames", "frames", "--png", "final.png"}, dir.path(),
                   {{"PATH", empty_bin}});
    EXPECT_EQ(finished.exit_code, 2);
    EXPECT_EQ(lines_of(finished.err).size(), 1u) << finished.err;
    EXPECT_NE(finished.err.find("ffmpeg"), std::string::npos) << finished.err;
    for (const char* name : {"run.mp4", "frames", "final.png"}) {
        EXPECT_FALSE(file_exists(dir.file(name))) << name;
    }
}

TEST(RenderErrors, OutputsThatCannotBeWritten) {
    TempDir dir;
    std::ofstream(dir.file("plain-file")) << "not a directory";
    // The name ends in .mp4 so that it passes the check of the option's value and fails only
    // because a directory is in the way.
    std::filesystem::create_directory(dir.file("a-directory.mp4"));
    const std::vector<std::vector<std::string>> cases = {
        {"--video", "no-such-dir/run.mp4"}, {"--video", "plain-file/run.mp4"},
        {"--video", "a-directory.mp4"},     {"--frames", "plain-file"},
        {"--frames", "plain-file/frames"},
    };
    for (const auto& arguments : cases) {
        const Finished finished = run_render(arguments, dir.path());
        // arguments[1] is the output path in every row; the error line has to name it.
        EXPECT_EQ(finished.exit_code, 1) << arguments[1];
        EXPECT_EQ(lines_of(finished.err).size(), 1u) << arguments[1] << "\n" << finished.err;
        EXPECT_NE(finished.err.find(arguments[1]), std::string::npos) << finished.err;
    }
}

TEST(RenderErrors, FramesAreNeverMixedWithAnEarlierRunsUnlessForced) {
    TempDir dir;
    const std::string frames = dir.file("frames");
    // Nine generations leave frames that a run of two would not overwrite, which is what would mix
    // the two runs. An ASSERT, since the rest of the test depends on these files.
    ASSERT_EQ(run_render({"--generations", "9", "--frames", frames}, dir.path()).exit_code, 0);
    std::ofstream(frames + "/notes.txt") << "kept";

    const Finished refused = run_render({"--generations", "2", "--frames", frames}, dir.path());
    EXPECT_EQ(refused.exit_code, 1);
    EXPECT_NE(refused.err.find("--force"), std::string::npos) << refused.err;
    // The refused run must leave the earlier frames untouched.
    EXPECT_TRUE(file_exists(frames + "/frame-000009.png"));

    const Finished forced =
        run_render({"--generations", "2", "--frames", frames, "--force"}, dir.path());
    ASSERT_EQ(forced.exit_code, 0) << forced.err;
    EXPECT_TRUE(file_exists(frames + "/frame-000002.png"));
    EXPECT_FALSE(file_exists(frames + "/frame-000003.png")) << "an old frame was left";
    EXPECT_TRUE(file_exists(frames + "/notes.txt")) << "only frames are replaced";
}

TEST(RenderErrors, FfmpegThatFailsLeavesNoVideo) {
    TempDir dir;
    // The script uses only shell builtins, so it works although PATH holds nothing but the fake's
    // directory.
    const std::string bin = fake_program(dir, "ffmpeg", "echo 'cannot encode' >&2\nexit 3");
    const Finished finished =
        run_render({"--generations", "50", "--video", "run.mp4"}, dir.path(), {{"PATH", bin}});
    // The render exits with its own code 1; ffmpeg's status 3 appears only in the message.
    EXPECT_EQ(finished.exit_code, 1);
    EXPECT_NE(finished.err.find("exit status 3"), std::string::npos) << finished.err;
    EXPECT_FALSE(file_exists(dir.file("run.mp4")));
}

// With nowhere to show it, --view ends as the display program does when its graphics cannot
// start: the two messages, one key read (here the end of input), exit status 1.
TEST(RenderErrors, ViewWithoutADisplayEndsAsTheDisplayProgramDoes) {
    TempDir dir;
    const Finished finished =
        run_render({"--view", "--png", "final.png"}, dir.path(), {{"CA32K_DEVICE", "terminal"}});
    EXPECT_EQ(finished.exit_code, 1);
    // Compared whole, unlike the other errors' text: these messages go to standard output, and no
    // newline follows the prompt.
    EXPECT_EQ(finished.out,
              "Graphics error: Graphics hardware not detected\nPress any key to halt:");
    EXPECT_FALSE(file_exists(dir.file("final.png")));
}

} // namespace
