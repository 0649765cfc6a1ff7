// The files ca32k-render writes appear whole or not at all, never through a link planted in
// their way, never in place of something the run did not make, and every output is checked
// before the run; a frame directory belongs to one run at a time.
#include "render_support.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace ca32k::testing;
namespace fs = std::filesystem;

// The stream is a temporary, closed at the end of the statement, so the text is in the file before
// the function returns. Old contents are replaced, and a link at the path is followed.
void write_text(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Compares the eight signature bytes only. Tests that need a whole picture decode it with
// read_png.
bool is_png(const std::string& bytes) {
    return bytes.starts_with("\x89PNG\r\n\x1a\n");
}

// Each argument is followed by a space, the last one too, so a failure message can append the
// program's error text directly.
std::string shown(const std::vector<std::string>& arguments) {
    std::string text;
    for (const std::string& argument : arguments) {
        text += argument + " ";
    }
    return text;
}

// One way to make the final screen's write fail. The case's name becomes the test's name, and
// reason is the system's error text that the message must contain.
struct FailedWriteCase {
    const char* name;
    // The shell gets the render as $0 and its arguments as $@. A limit set before the exec is
    // inherited by the render.
    const char* script; // how the render is started
    std::vector<std::string> arguments;
    const char* reason;
};

class FailedFinalScreen : public testing::TestWithParam<FailedWriteCase> {};

// A full disk or a file size limit: the old file stays as it was, the message gives the
// system's reason, and nothing is left beside it. SIGXFSZ does not end the render.
TEST_P(FailedFinalScreen, LeavesTheOldFileAndSaysWhy) {
    const FailedWriteCase& c = GetParam();
    TempDir dir;
    // Both old files are planted in every case, including those that write to a device, so the
    // checks below are the same for all of them.
    write_text(dir.file("old.raw"), "the good old screen");
    write_text(dir.file("old.png"), "the good old picture");
    const Finished finished = run_render_through_shell(c.script, c.arguments, dir.path());
    EXPECT_EQ(finished.exit_code, 1) << finished.err;
    EXPECT_EQ(lines_of(finished.err).size(), 1u) << finished.err;
    EXPECT_NE(finished.err.find(c.reason), std::string::npos) << finished.err;
    EXPECT_EQ(read_file(dir.file("old.raw")), "the good old screen");
    EXPECT_EQ(read_file(dir.file("old.png")), "the good old picture");
    // The exact listing catches a temporary under whatever name it was left.
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"old.png", "old.raw"}));
}

// Each reason is reached in its own way: the file size limit makes a write fail part-way through a
// real file, while /dev/full refuses every write with "No space left on device". A raw screen of
// 128000 bytes would need 250 blocks of 512, and the limit is one.
INSTANTIATE_TEST_SUITE_P(
    Outputs, FailedFinalScreen,
    testing::Values(
        // ulimit -f counts blocks of 512 bytes in sh: the screen does not fit in one.
        FailedWriteCase{"RawOverTheSizeLimit",
                        "ulimit -f 1; exec \"$0\" \"$@\"",
                        {"--generations", "3", "--raw", "old.raw"},
                        "File too large"},
        FailedWriteCase{"PngOverTheSizeLimit",
                        "ulimit -f 1; exec \"$0\" \"$@\"",
                        {"--generations", "3", "--png", "old.png"},
                        "File too large"},
        FailedWriteCase{"RawOnAFullDisk",
                        "exec \"$0\" \"$@\"",
                        {"--generations", "3", "--raw", "/dev/full"},
                        "No space left on device"},
        FailedWriteCase{"PngOnAFullDisk",
                        "exec \"$0\" \"$@\"",
                        {"--generations", "3", "--png", "/dev/full"},
                        "No space left on device"}),
    [](const testing::TestParamInfo<FailedWriteCase>& info) { return info.param.name; });

// Devices, FIFOs and links are written in place: nothing is renamed over them.
TEST(OutputFiles, DevicesFifosAndLinksAreWrittenInPlace) {
    TempDir dir;
    // The picture goes to standard output, which the test captures, so the device case can check
    // the bytes that came through.
    const Finished devices = run_render(
        {"--generations", "3", "--raw", "/dev/null", "--png", "/dev/stdout"}, dir.path());
    ASSERT_EQ(devices.exit_code, 0) << devices.err;
    EXPECT_TRUE(is_png(devices.out));
    EXPECT_TRUE(fs::is_character_file("/dev/null"));

    const std::string fifo = dir.file("screen.fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    write_text(dir.file("target.png"), "old");
    fs::create_symlink("target.png", dir.file("link.png"));
    std::string from_fifo;
    // Opening a FIFO waits for the other end. The reader must therefore be started in its own
    // thread before run_render, which returns only once the render is over.
    std::thread reader([&] { from_fifo = read_file(fifo); });
    const Finished others =
        run_render({"--generations", "3", "--raw", fifo, "--png", "link.png"}, dir.path());
    // If the render never opened the FIFO, the reader is still waiting in its open. Opening and
    // closing the write end here releases it with an end of file. If the reader is already done,
    // the non-blocking open fails at once and there is nothing to close.
    const int unblock = open(fifo.c_str(), O_WRONLY | O_NONBLOCK); // should the render not have
    if (unblock >= 0) {
        close(unblock);
    }
    // The join comes before the assertion because ASSERT_EQ returns from the test on failure, and
    // destroying a thread that was not joined ends the whole test program. It also makes from_fifo
    // ready to be read.
    reader.join();
    ASSERT_EQ(others.exit_code, 0) << others.err;
    // 320 x 200 x 2 = 128000 bytes: the whole screen came through the FIFO, not just a first part.
    EXPECT_EQ(from_fifo.size(), 320u * 200u * 2u);
    EXPECT_TRUE(fs::is_fifo(fifo));
    // The link must still be a link while its target holds the new picture. A rename over link.png
    // would have left "old" in target.png.
    EXPECT_TRUE(fs::is_symlink(dir.file("link.png")));
    EXPECT_TRUE(is_png(read_file(dir.file("target.png"))));
}

// A run of hours must not end in "cannot write": the final screen's place is checked first.
TEST(OutputFiles, EveryOutputIsCheckedBeforeTheRun) {
    TempDir dir;
    write_text(dir.file("plain-file"), "not a directory");
    fs::create_directory(dir.file("a-directory"));
    fs::create_symlink("nowhere/x.raw", dir.file("dangling-link"));
    // In order: a parent directory that is missing, a parent that is a plain file, a target that
    // is a directory, a link whose target's directory is missing, and a path that ends in a slash.
    const std::vector<std::vector<std::string>> cases = {
        {"--png", "no-such-dir/x.png"}, {"--raw", "plain-file/x.raw"}, {"--png", "a-directory"},
        {"--raw", "dangling-link"},     {"--png", "new-dir/"},
    };
    // Taken by value because the generation count is appended to it below.
    for (std::vector<std::string> arguments : cases) {
        const std::string path = arguments[1];
        // A run of this length cannot finish within the 20 seconds allowed below, so an exit in
        // that time with the path in the message shows that the check came before the generations.
        arguments.insert(arguments.end(), {"--generations", "100000000"});
        Process render(arguments, dir.path());
        const Finished finished = render.wait(std::chrono::seconds(20));
        EXPECT_EQ(finished.exit_code, 1) << shown(arguments) << finished.err;
        EXPECT_EQ(lines_of(finished.err).size(), 1u) << finished.err;
        EXPECT_NE(finished.err.find(path), std::string::npos) << finished.err;
    }
    // The refused runs must not have created anything either, such as new-dir or the missing
    // target of the link.
    EXPECT_EQ(names_in(dir.path()),
              (std::vector<std::string>{"a-directory", "dangling-link", "plain-file"}));
}

// Temporary frames were written under a name anyone could guess, through whatever was there.
TEST(OutputFiles, FramesAreNeverWrittenThroughAPlantedLink) {
    TempDir dir;
    const std::string frames = dir.file("frames");
    fs::create_directory(frames);
    write_text(dir.file("victim"), "precious");
    // A relative link is resolved from the directory that holds it, so both lead out of frames
    // into the test's directory. The first would overwrite an existing file, the second would
    // create a new one.
    fs::create_symlink("../victim", frames + "/.frame-000000.png.part");
    fs::create_symlink("../created-through-the-link", frames + "/.frame-000001.png.part");

    const Finished finished = run_render({"--generations", "2", "--frames", frames}, dir.path());
    ASSERT_EQ(finished.exit_code, 0) << finished.err;
    EXPECT_EQ(read_file(dir.file("victim")), "precious");
    EXPECT_FALSE(file_exists(dir.file("created-through-the-link")));
    // Two generations give three frames, since the starting screen is frame 0. They must be
    // written even though links hold the plain temporary names of the first two.
    for (const char* name : {"/frame-000000.png", "/frame-000001.png", "/frame-000002.png"}) {
        RgbImage frame;
        EXPECT_TRUE(read_png(frames + name, frame)) << name;
    }
}

// Two renders into one directory left undecodable frames while one reported success.
TEST(OutputFiles, ASecondRenderIntoTheDirectoryFailsUpFront) {
    TempDir dir;
    const std::string frames = dir.file("frames");
    Process first({"--generations", "100000000", "--frames", frames}, dir.path());
    // Frames on disk show that the first render has the directory in use before the second one
    // starts. Without this wait either could come first.
    ASSERT_TRUE(wait_until([&] { return file_exists(frames + "/frame-000002.png"); },
                           std::chrono::seconds(30)));

    // With --force the frames already there are no reason to refuse, so the refusal must come from
    // the other run, and it must come before any old frame is removed.
    const Finished second =
        run_render({"--generations", "5", "--frames", frames, "--force"}, dir.path());
    EXPECT_EQ(second.exit_code, 1) << second.err;
    EXPECT_NE(second.err.find("another ca32k-render is writing frames there"), std::string::npos)
        << second.err;
    EXPECT_TRUE(file_exists(frames + "/frame-000000.png")) << "the second run removed frames";

    // The first run would go on far beyond the test, so it is stopped here: 128 + 2 for SIGINT is
    // 130. Its frame 0 must still decode after the second run's attempt.
    kill(first.pid(), SIGINT);
    EXPECT_EQ(first.wait().exit_code, 130);
    RgbImage frame;
    EXPECT_TRUE(read_png(frames + "/frame-000000.png", frame));
}

// A run killed half-way through a frame (or whose display went away) leaves a temporary file;
// the next run clears it and is not refused for it.
TEST(OutputFiles, TemporariesOfAnEarlierRunAreCleanedUp) {
    TempDir dir;
    const std::string frames = dir.file("frames");
    fs::create_directory(frames);
    // Two forms of temporary name, without and with a random part before .part. Their numbers, 3
    // and 7, lie beyond the last frame of this run, so they are not cleared merely by being
    // overwritten. The file notes.txt matches neither form and must stay.
    write_text(frames + "/.frame-000003.png.part", "half a frame");
    write_text(frames + "/.frame-000007.png.Zx81abcdefgh.part", "half a frame");
    write_text(frames + "/notes.txt", "kept");

    const Finished finished = run_render({"--generations", "2", "--frames", frames}, dir.path());
    ASSERT_EQ(finished.exit_code, 0) << finished.err;
    EXPECT_EQ(names_in(frames), (std::vector<std::string>{"frame-000000.png", "frame-000001.png",
                                                          "frame-000002.png", "notes.txt"}));
}

// Something other than a regular file under a frame's name, and the words that must describe it in
// the message.
struct ForceCase {
    const char* name;
    // A plain function pointer is enough, since the lambdas below capture nothing. The second
    // argument is the path of the victim file, which only the link case uses.
    void (*plant)(const std::string& frames, const std::string& outside); // at frame-000001.png
    const char* message;
};

class Force : public testing::TestWithParam<ForceCase> {};

// --force removes regular files named frame-NNNNNN.png, and only once it knows it can remove
// them all: anything else of that name stops it before it has removed anything.
TEST_P(Force, RemovesOnlyFramesAndAllOrNothing) {
    const ForceCase& c = GetParam();
    TempDir dir;
    const std::string frames = dir.file("frames");
    fs::create_directory(frames);
    // Removable frames lie on both sides of the planted entry. A run that removed files as it went
    // would lose frame 0 or frame 2 before meeting frame 1, whichever direction it took.
    write_text(frames + "/frame-000000.png", "an old frame");
    write_text(frames + "/frame-000002.png", "an old frame");
    write_text(dir.file("victim"), "precious");
    c.plant(frames + "/frame-000001.png", dir.file("victim"));
    // Listed after planting, so the planted entry itself must survive as well.
    const std::vector<std::string> before = names_in(frames);

    const Finished finished =
        run_render({"--generations", "4", "--frames", frames, "--force"}, dir.path());
    EXPECT_EQ(finished.exit_code, 1) << finished.err;
    EXPECT_EQ(lines_of(finished.err).size(), 1u) << finished.err;
    EXPECT_NE(finished.err.find("frame-000001.png"), std::string::npos) << finished.err;
    EXPECT_NE(finished.err.find(c.message), std::string::npos) << finished.err;
    EXPECT_EQ(names_in(frames), before) << "something was removed";
    // The listing shows only that the names are still there. Reading the contents shows that the
    // old frame was not replaced by a new one and that the link's target was not touched.
    EXPECT_EQ(read_file(frames + "/frame-000000.png"), "an old frame");
    EXPECT_EQ(read_file(dir.file("victim")), "precious");
}

// The empty directory is a case of its own because a plain remove call would succeed on it, while
// one with files inside would fail anyway.
INSTANTIATE_TEST_SUITE_P(
    Frames, Force,
    testing::Values(ForceCase{"EmptyDirectory",
                              [](const std::string& at, const std::string&) {
                                  fs::create_directory(at);
                              },
                              "a directory"},
                    ForceCase{"DirectoryWithFiles",
                              [](const std::string& at, const std::string&) {
                                  fs::create_directory(at);
                                  write_text(at + "/inside", "kept");
                              },
                              "a directory"},
                    ForceCase{"SymbolicLink",
                              [](const std::string& at, const std::string& outside) {
                                  // The target comes first and the link's own path second.
                                  fs::create_symlink(outside, at);
                              },
                              "a symbolic link"},
                    ForceCase{"Fifo",
                              [](const std::string& at, const std::string&) {
                                  ASSERT_EQ(mkfifo(at.c_str(), 0600), 0);
                              },
                              "not a regular file"}),
    [](const testing::TestParamInfo<ForceCase>& info) { return info.param.name; });

// What lies at run.mp4 before the run, as a pair: plant puts it there and check proves that it is
// unchanged.
struct VideoPlaceCase {
    const char* name;
    void (*plant)(const std::string& dir); // run.mp4, and what it may point to
    void (*check)(const std::string& dir);
};

class FailedVideo : public testing::TestWithParam<VideoPlaceCase> {};

// ffmpeg failing removed whatever was at the path, even when it had never written to it.
TEST_P(FailedVideo, LeavesWhatWasAtThePath) {
    const VideoPlaceCase& c = GetParam();
    TempDir dir;
    // This ffmpeg reads no frames, prints one line of error and fails. It uses only what the shell
    // has built in, because PATH is set to this directory alone.
    const std::string bin = fake_program(dir, "ffmpeg", "echo 'cannot encode' >&2\nexit 3");
    c.plant(dir.path());
    // Taken after fake_program and plant, so the directory of the fake program and the planted
    // files belong to the expected listing.
    const std::vector<std::string> before = names_in(dir.path());
    const Finished finished =
        run_render({"--generations", "50", "--video", "run.mp4"}, dir.path(), {{"PATH", bin}});
    EXPECT_EQ(finished.exit_code, 1) << finished.err;
    EXPECT_NE(finished.err.find("exit status 3"), std::string::npos) << finished.err;
    EXPECT_NE(finished.err.find("ffmpeg said:\n  cannot encode\n"), std::string::npos)
        << "ffmpeg's reason, shown with its failure: " << finished.err;
    // Equal listings mean that no video was added, none was removed and no temporary stayed
    // behind. They say nothing about contents or file types, which check looks at next.
    EXPECT_EQ(names_in(dir.path()), before);
    c.check(dir.path());
}

INSTANTIATE_TEST_SUITE_P(
    Places, FailedVideo,
    testing::Values(
        VideoPlaceCase{
            "AnOldVideo",
            [](const std::string& dir) { write_text(dir + "/run.mp4", "last week's video"); },
            [](const std::string& dir) {
                EXPECT_EQ(read_file(dir + "/run.mp4"), "last week's video");
            }},
        VideoPlaceCase{"ALink",
                       [](const std::string& dir) {
                           write_text(dir + "/target.mp4", "last week's video");
                           fs::create_symlink("target.mp4", dir + "/run.mp4");
                       },
                       [](const std::string& dir) {
                           // Both halves matter: the link must not be replaced by a file, and the
                           // file it points to must not be emptied through it.
                           EXPECT_TRUE(fs::is_symlink(dir + "/run.mp4"));
                           EXPECT_EQ(read_file(dir + "/target.mp4"), "last week's video");
                       }},
        VideoPlaceCase{
            "AFifo",
            [](const std::string& dir) { ASSERT_EQ(mkfifo((dir + "/run.mp4").c_str(), 0600), 0); },
            [](const std::string& dir) { EXPECT_TRUE(fs::is_fifo(dir + "/run.mp4")); }}),
    [](const testing::TestParamInfo<VideoPlaceCase>& info) { return info.param.name; });

// One way for a run with --video to fail, either in ffmpeg or in another output of the same run.
// In each, good.mp4 must keep its old contents.
struct FailedRunCase {
    const char* name;
    const char* fake_ffmpeg; // "" for the real one
    const char* script;      // how the render is started
    std::vector<std::string> arguments;
    const char* reason;
};

class FailedRun : public testing::TestWithParam<FailedRunCase> {};

// Searches subdirectories too, since temporary frames lie inside the frames directory and not
// beside the video.
bool holds_a_temporary(const std::string& dir) {
    std::error_code ignored;
    for (const auto& entry : fs::recursive_directory_iterator(dir, ignored)) {
        if (entry.path().filename().string().ends_with(".part")) {
            return true;
        }
    }
    return false;
}

// A frame on a full disk replaced good.mp4 with the frames made until then; an ffmpeg that
// reported success without writing left a 0-byte good.mp4. A run that fails puts nothing in
// place.
TEST_P(FailedRun, LeavesTheGoodVideo) {
    const FailedRunCase& c = GetParam();
    TempDir dir;
    write_text(dir.file("good.mp4"), "the good old video");
    std::map<std::string, std::string> environment;
    // With an empty script PATH is left alone and the real ffmpeg is used. A null pointer is not
    // allowed here, as the first character is read.
    if (*c.fake_ffmpeg != '\0') {
        environment["PATH"] = fake_program(dir, "ffmpeg", c.fake_ffmpeg);
    }
    // Every case writes to good.mp4. Its own arguments only add the length of the run and the
    // outputs that are to fail.
    std::vector<std::string> arguments = {"--video", "good.mp4"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const Finished finished =
        run_render_through_shell(c.script, arguments, dir.path(), environment);
    EXPECT_EQ(finished.exit_code, 1) << finished.err;
    EXPECT_NE(finished.err.find(c.reason), std::string::npos) << finished.err;
    EXPECT_EQ(read_file(dir.file("good.mp4")), "the good old video");
    // A search for temporaries instead of an exact listing, because the cases differ in what else
    // may be there: the fake program's directory or a frames directory.
    EXPECT_FALSE(holds_a_temporary(dir.path()));
}

// The fake ffmpeg takes frames on standard input and writes the video to descriptor 3. Reading all
// input and writing nothing gives "wrote nothing", while leaving at once gives "ffmpeg stopped
// taking frames", although both exit with 0. The two checksum cases send only standard output to
// /dev/full, so the reason can still be read from standard error. One prints lines during the run,
// the other only at its end.
INSTANTIATE_TEST_SUITE_P(
    Outputs, FailedRun,
    testing::Values(
        // ffmpeg writes its (small) video; the frames do not fit under the limit.
        FailedRunCase{"FramesOverTheSizeLimit",
                      "/bin/cat >/dev/null; printf 'a new video' >&3",
                      "ulimit -f 1; exec \"$0\" \"$@\"",
                      {"--generations", "20", "--frames", "frames"},
                      "File too large"},
        FailedRunCase{"FfmpegDoneWithoutWriting",
                      "exec /bin/cat >/dev/null",
                      "exec \"$0\" \"$@\"",
                      {"--generations", "5"},
                      "wrote nothing"},
        FailedRunCase{"FfmpegGoneAtOnceWithSuccess",
                      "exit 0",
                      "exec \"$0\" \"$@\"",
                      {"--generations", "50"},
                      "ffmpeg stopped taking frames"},
        FailedRunCase{"FinalPngOnAFullDisk",
                      "",
                      "exec \"$0\" \"$@\"",
                      {"--generations", "3", "--png", "/dev/full"},
                      "No space left on device"},
        FailedRunCase{"ChecksumLinesOnAFullDisk",
                      "",
                      "exec \"$0\" \"$@\" >/dev/full",
                      {"--generations", "3", "--every", "1", "--checksum"},
                      "No space left on device"},
        FailedRunCase{"FinalChecksumOnAFullDisk",
                      "",
                      "exec \"$0\" \"$@\" >/dev/full",
                      {"--generations", "3", "--checksum"},
                      "No space left on device"}),
    [](const testing::TestParamInfo<FailedRunCase>& info) { return info.param.name; });

#if defined(__SANITIZE_ADDRESS__)
// GCC defines this macro, while Clang is asked through __has_feature. The question stands in an
// #if of its own because a compiler without __has_feature could not parse it, even behind a
// defined() test on the same line.
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

// With too little memory for a 6400x4800 frame: a message and exit 1, where std::bad_alloc
// ended the program (rc 134) and left an empty video behind.
TEST(OutputFiles, RunningOutOfMemoryLeavesNothingHalfMade) {
    if (kAddressSanitizer) {
        GTEST_SKIP() << "AddressSanitizer needs far more address space than the limit leaves";
    }
    TempDir dir;
    // Reads all frames and succeeds without writing, so a failure in the video case comes from the
    // render's own lack of memory and not from an encoder that fails.
    const std::string bin = fake_program(dir, "ffmpeg", "exec /bin/cat >/dev/null");
    write_text(dir.file("old.png"), "the good old picture");
    // Made beforehand so that the expected listing is the same after each of the three runs.
    fs::create_directory(dir.file("frames"));
    // The limit is in units of 1024 bytes, so about 71.7 million bytes of address space. A frame
    // of 6400 x 4800 pixels at three bytes each takes 92.16 million, more than the whole limit.
    const std::string limit = "ulimit -v 70000; exec \"$0\" \"$@\"";
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--video", "run.mp4"},
          std::vector<std::string>{"--png", "old.png"},
          std::vector<std::string>{"--frames", "frames"}}) {
        std::vector<std::string> all = {"--mode", "3", "--scale", "8", "--generations", "2"};
        all.insert(all.end(), arguments.begin(), arguments.end());
        const Finished finished = run_render_through_shell(limit, all, dir.path(), {{"PATH", bin}});
        EXPECT_EQ(finished.exit_code, 1) << shown(all) << finished.err;
        EXPECT_NE(finished.err.find("out of memory"), std::string::npos) << finished.err;
        // The three runs share one directory, so something left by one of them would show here at
        // once and again in those that follow. An empty run.mp4 counts as left behind too.
        EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"bin", "frames", "old.png"}))
            << shown(all);
        EXPECT_EQ(read_file(dir.file("old.png")), "the good old picture");
    }
    // The listing above shows only that the frames directory exists. This looks inside it for a
    // frame or a temporary.
    EXPECT_TRUE(names_in(dir.file("frames")).empty());
}

} // namespace
