// The display program as a process, where no display device can be had: standard output is a
// pipe and no window system is named, so graphics start-up fails after the mode choice.
#include "support/process_runner.h"

#include <gtest/gtest.h>

namespace ca32k {
namespace {

const std::string kMenu = "\n"
                          "╔═Select Video Mode:═════╗\n"
                          "║ [ 1 ] ... 320x200x32K  ║\n"
                          "║ [ 2 ] ... 640x480x32K  ║\n"
                          "║ [ 3 ] ... 800x600x32K  ║\n"
                          "╚════════════════════════╝\n\n>";
const std::string kNoHardware =
    "Graphics error: Graphics hardware not detected\nPress any key to halt:";

testing::ProcessResult run_ca32k(std::vector<std::string> arguments,
                                 std::optional<std::string> input = std::nullopt,
                                 std::map<std::string, std::string> env = {}) {
    testing::ProcessOptions options;
    options.arguments = std::move(arguments);
    options.input = std::move(input);
    options.unset_env = {"DISPLAY", "WAYLAND_DISPLAY", "CA32K_DEVICE", "XSCREENSAVER_WINDOW"};
    options.set_env = std::move(env);
    return testing::run_process(CA32K_BINARY, options);
}

std::size_t characters(const std::string& utf8) {
    std::size_t count = 0;
    for (const char byte : utf8) {
        count += (static_cast<unsigned char>(byte) & 0xC0) != 0x80 ? 1 : 0;
    }
    return count;
}

TEST(Program, TheMenuIsExactlyTheseBytes) {
    std::size_t line_start = 1;
    for (int line = 0; line < 5; ++line) {
        const std::size_t line_end = kMenu.find('\n', line_start);
        EXPECT_EQ(characters(kMenu.substr(line_start, line_end - line_start)), 26u)
            << "every frame line is 26 characters wide";
        line_start = line_end + 1;
    }
    const auto result = run_ca32k({}, "0\n");
    EXPECT_EQ(result.exit_code, 255);
    EXPECT_EQ(result.out, kMenu);
    EXPECT_EQ(result.err, "");
}

TEST(Program, ModeChoicesOutsideTheMenuEndWith255AndNoMessage) {
    for (const char* argument : {"/V0", "/V4", "/V", "/v9", "/V-2", "/V65540"}) {
        const auto result = run_ca32k({argument}, "1\n");
        EXPECT_EQ(result.exit_code, 255) << argument;
        EXPECT_EQ(result.out, "") << argument;
        EXPECT_EQ(result.err, "") << argument;
    }
}

TEST(Program, MenuAnswersOutsideOneToThreeEndWith255) {
    for (const char* answer : {"0\n", "4\n", "-1\n", "x\n", "", "\n\n\n", "65536\n"}) {
        const auto result = run_ca32k({}, answer);
        EXPECT_EQ(result.exit_code, 255) << "answer '" << answer << "'";
        EXPECT_EQ(result.out, kMenu) << "answer '" << answer << "'";
    }
}

TEST(Program, AValidChoiceGoesOnToGraphicsStartUp) {
    for (const char* answer : {"2\n", "   3\n", "2abc\n", "65537\n", "-65535\n", "\n\n1\n"}) {
        const auto result = run_ca32k({}, answer);
        EXPECT_EQ(result.exit_code, 1) << "answer '" << answer << "'";
        EXPECT_EQ(result.out, kMenu + kNoHardware) << "answer '" << answer << "'";
    }
    for (const char* argument : {"/V1", "/V2", "/v3", "/V-65535"}) {
        const auto result = run_ca32k({argument});
        EXPECT_EQ(result.exit_code, 1) << argument;
        EXPECT_EQ(result.out, kNoHardware) << argument;
    }
}

// Of /V only the low 16 bits count: all ones is -1, which asks, as no /V does. The menu and the
// messages after it go to standard output, here a pipe.
TEST(Program, AModeOfAllOnesBringsUpTheMenu) {
    for (const char* argument : {"/V-1", "/V65535", "/V131071", "/V99999999999"}) {
        const auto answered = run_ca32k({argument}, "2\n");
        EXPECT_EQ(answered.exit_code, 1) << argument;
        EXPECT_EQ(answered.out, kMenu + kNoHardware) << argument;
        const auto refused = run_ca32k({argument}, "0\n");
        EXPECT_EQ(refused.exit_code, 255) << argument;
        EXPECT_EQ(refused.out, kMenu) << argument;
    }
}

TEST(Program, TheFailureWaitsForOneKeyAndLeavesTheRest) {
    const auto result = run_ca32k({"/V1"}, "xyz");
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.out, kNoHardware);
    EXPECT_FALSE(result.timed_out);
}

TEST(Program, AnUnknownDeviceSettingIsNamed) {
    const auto result = run_ca32k({"/V1"}, std::nullopt, {{"CA32K_DEVICE", "hologram"}});
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.out, kNoHardware);
    EXPECT_NE(result.err.find("CA32K_DEVICE=hologram"), std::string::npos) << result.err;
}

TEST(Program, OtherArgumentsAreSkippedSilently) {
    const auto result = run_ca32k({"--root", "-G", "G", "/", "/X", "/V2", "/Wabc", "/R=5"});
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.out, kNoHardware);
    EXPECT_EQ(result.err, "");
}

} // namespace
} // namespace ca32k
