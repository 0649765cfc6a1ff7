// ca32k-render as a process: its options, its errors and the files it writes.
#include "run/headless_run.h"
#include "support/child_process.h"
#include "support/read_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>

namespace ca32k {
namespace {

// The binary's path goes first in the command and each argument follows as its own element. The
// result carries the exit code and both output streams, so callers can check a failed run as well
// as a good one.
testing::ProcessResult render(std::vector<std::string> arguments) {
    testing::ChildOptions options;
    options.command = {CA32K_RENDER_BINARY};
    options.command.insert(options.command.end(), arguments.begin(), arguments.end());
    return testing::run_process(options);
}

// The process id keeps test processes running at the same time out of each other's files. Within
// one process the name alone tells files apart. Tests remove their files in their last lines, so a
// failed ASSERT leaves them behind.
std::string temporary(const char* name) {
    return ::testing::TempDir() + "render-" + std::to_string(getpid()) + "-" + name;
}

TEST(RenderProgram, WritesTheScreenOfTheSameSystemRunInProcess) {
    const std::string raw = temporary("a.raw");
    const std::string png = temporary("a.png");
    const auto result =
        render({"--mode", "2", "--seed", "-7", "--window", "0.5", "--gray", "--generations", "12",
                "--keys", "3:x,6:g,6:home", "--raw", raw, "--png", png});
    ASSERT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(result.err, "");
    HeadlessRun run;
    // These must mirror the options given to the child above: --mode 2 is /V2, --seed -7 is /R-7,
    // --window 0.5 is /W0.5 and --gray is /G. A change on one side needs the same change on the
    // other.
    run.arguments = {"/V2", "/R-7", "/W0.5", "/G"};
    run.generations = 12;
    // The low byte is the key's character, 0x78 for x and 0x67 for g, and is zero for Home, which
    // has none. The two keys at generation 6 stand in the order of the script.
    run.keys = {{3, 0x2D78}, {6, 0x2267}, {6, 0x4700}};
    const HeadlessResult expected = run_headless(run);
    std::vector<unsigned char> expected_bytes;
    // The raw file holds each 16-bit pixel low byte first, so 0x1234 becomes 34 12. Splitting by
    // mask and shift keeps the expectation independent of the host's byte order.
    for (const std::uint16_t pixel : expected.screen.pixels) {
        expected_bytes.push_back(static_cast<unsigned char>(pixel & 0xFF));
        expected_bytes.push_back(static_cast<unsigned char>(pixel >> 8));
    }
    EXPECT_EQ(testing::read_bytes(raw), expected_bytes);
    const std::vector<unsigned char> png_bytes = testing::read_bytes(png);
    ASSERT_GT(png_bytes.size(), 8u);
    EXPECT_EQ(png_bytes[1], 'P');
    std::remove(raw.c_str());
    std::remove(png.c_str());
}

TEST(RenderProgram, SeedsAsTheCommandLineGivesThem) {
    const std::string a = temporary("seed-a.raw");
    const std::string b = temporary("seed-b.raw");
    // As 16-bit values 65535 and -1 are the same bits, 0xFFFF, so both spellings must start the
    // same run.
    ASSERT_EQ(render({"--seed", "65535", "--generations", "3", "--raw", a}).exit_code, 0);
    ASSERT_EQ(render({"--seed", "-1", "--generations", "3", "--raw", b}).exit_code, 0);
    EXPECT_EQ(testing::read_bytes(a), testing::read_bytes(b));
    // Equality alone would also hold for two empty files; the size, 128000 bytes, rules that out.
    EXPECT_EQ(testing::read_bytes(a).size(), 320u * 200u * 2u);
    std::remove(a.c_str());
    std::remove(b.c_str());
}

// The screen-saver display takes both spellings; so does ca32k-render.
TEST(RenderProgram, GreyIsSpelledEitherWay) {
    const std::string grey = temporary("grey.raw");
    const std::string gray = temporary("gray.raw");
    const std::string colour = temporary("colour.raw");
    ASSERT_EQ(render({"--grey", "--generations", "5", "--raw", grey}).exit_code, 0);
    ASSERT_EQ(render({"--gray", "--generations", "5", "--raw", gray}).exit_code, 0);
    ASSERT_EQ(render({"--generations", "5", "--raw", colour}).exit_code, 0);
    EXPECT_EQ(testing::read_bytes(grey), testing::read_bytes(gray));
    // Without the colour run, a program that accepted both spellings and ignored them would pass.
    EXPECT_NE(testing::read_bytes(grey), testing::read_bytes(colour));
    for (const std::string& path : {grey, gray, colour}) {
        std::remove(path.c_str());
    }
}

TEST(RenderProgram, EscEndsTheRunWithTheScreenAsItStands) {
    const std::string early = temporary("esc.raw");
    const std::string plain = temporary("plain.raw");
    ASSERT_EQ(render({"--generations", "50", "--keys", "4:esc", "--raw", early}).exit_code, 0);
    ASSERT_EQ(render({"--generations", "4", "--raw", plain}).exit_code, 0);
    EXPECT_EQ(testing::read_bytes(early), testing::read_bytes(plain));
    std::remove(early.c_str());
    std::remove(plain.c_str());
}

TEST(RenderProgram, BadOptionsGiveOneLineNamingThemAndExit2) {
    // The seeds 65536 and -32769 lie one past either end of the accepted range, and 1e999 is too
    // large for a double.
    const std::vector<std::vector<std::string>> cases = {
        {"--mode", "4"},
        {"--mode", "x"},
        {"--seed", "65536"},
        {"--seed", "-32769"},
        {"--window", "-1"},
        {"--window", "abc"},
        {"--window", "1e999"},
        {"--window", "nan"},
        {"--generations", "-1"},
        {"--keys", "5:nokey"},
        {"--keys", "x"},
        {"--frobnicate"},
        {"stray"},
    };
    for (const auto& arguments : cases) {
        const auto result = render(arguments);
        EXPECT_EQ(result.exit_code, 2) << arguments[0];
        EXPECT_EQ(result.out, "") << arguments[0];
        ASSERT_FALSE(result.err.empty()) << arguments[0];
        // The first newline must be the last character. On empty output find gives npos and size()
        // - 1 wraps to the same value, so the check would pass; the assertion above prevents that.
        EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << "one line: " << result.err;
        // Six characters cover "--mode" whole and "--window" as "--wind"; "stray" is shorter, and
        // substr then returns all of it.
        EXPECT_NE(result.err.find(arguments[0].substr(0, 6)), std::string::npos) << result.err;
    }
}

TEST(RenderProgram, HelpAndVersion) {
    const auto help = render({"--help"});
    EXPECT_EQ(help.exit_code, 0);
    EXPECT_NE(help.out.find("--generations"), std::string::npos);
    const auto version = render({"--version"});
    EXPECT_EQ(version.exit_code, 0);
    EXPECT_NE(version.out.find("ca32k-render"), std::string::npos);
}

TEST(RenderProgram, AnUnwritableOutputIsAnError) {
    const auto result = render({"--generations", "1", "--png", "/nonexistent-dir/x.png"});
    EXPECT_NE(result.exit_code, 0);
    EXPECT_NE(result.err.find("/nonexistent-dir/x.png"), std::string::npos);
}

} // namespace
} // namespace ca32k
