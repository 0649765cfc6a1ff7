/*
 * Checks the number parsers, the option reader and the settling of the window factor. The parsers
 * are tested directly on text, and the option tests go through read, which resets the globals,
 * parses a made-up argument list and returns a snapshot. The settling test instead looks at the
 * global windowscale, since settle_windowscale changes it in place after parsing.
 */
#include "control/command_line.h"
#include "control/run_loop.h"
#include "system/globals.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <string>
#include <vector>

namespace ca32k {
namespace {

struct IntCase {
    const char* text;
    std::int16_t value;
};

TEST(IntegerValue, FollowsTheDecimalRulesAndKeepsTheLow16Bits) {
    // Values are first limited to 32 bits, then cut to the low 16. So 65537 gives 1 and 32768
    // gives -32768, while 99999999999 stops at 2147483647, whose low bits are all ones, and gives
    // -1. The negative limit, -2147483648, has sixteen zero bits at the end and gives 0.
    const IntCase cases[] = {
        {"", 0},
        {"abc", 0},
        {"=5", 0},
        {"+5", 5},
        {"-5", -5},
        {"  \t\n\v\f\r7", 7},
        {"12x34", 12},
        {"65537", 1},
        {"65535", -1},
        {"32768", -32768},
        {"-32769", 32767},
        {"99999999999", -1},
        {"2147483647", -1},
        {"2147483648", -1},
        {"-2147483648", 0},
        {"-99999999999", 0},
        {"- 5", 0},
        {"+-5", 0},
        {"0000000000000000000012", 12},
    };
    for (const IntCase& c : cases) {
        EXPECT_EQ(text_to_int16(c.text), c.value) << "text '" << c.text << "'";
    }
}

struct FloatCase {
    const char* text;
    float value;
};

TEST(FloatingValue, FollowsTheDecimalGrammarRoundedOnceToSingle) {
    // Parsing stops at the first character that does not fit: an exponent without digits is
    // dropped, so "2e+" is 2, and "0x10" ends after its 0. The words inf and nan count as no
    // number.
    const FloatCase cases[] = {
        {"", 0.0F},     {"abc", 0.0F}, {".", 0.0F},      {"0.5", 0.5F},  {" \t-2.5", -2.5F},
        {".25", 0.25F}, {"3.", 3.0F},  {"1e2", 100.0F},  {"1E-1", 0.1F}, {"2e", 2.0F},
        {"2e+", 2.0F},  {"0.9", 0.9F}, {"1.5xyz", 1.5F}, {"inf", 0.0F},  {"nan", 0.0F},
        {"0x10", 0.0F}, {"+.5", 0.5F},
    };
    for (const FloatCase& c : cases) {
        // Comparing bits demands the exact float and also tells 0.0 from -0.0, which == would not.
        EXPECT_EQ(std::bit_cast<std::uint32_t>(text_to_float(c.text)),
                  std::bit_cast<std::uint32_t>(c.value))
            << "text '" << c.text << "'";
    }
    EXPECT_EQ(text_to_float("1e999"), INFINITY);
    EXPECT_EQ(text_to_float("-1e999"), -INFINITY);
    // A decimal that lies between two floats just past a double's halfway point: rounding
    // through double first would give the other neighbour.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(text_to_float("1.00000005960464477550")), 0x3F800001u);
}

struct Settings {
    std::int16_t grayscale;
    std::int16_t vmode;
    float windowscale;
    int seed;
};

// The options live in globals, so they are reset first to keep one case from leaking into the
// next, and copied out before another call overwrites them.
Settings read(std::vector<std::string> arguments) {
    reset_globals();
    std::vector<const char*> argv{"ca32k"};
    for (const std::string& argument : arguments) {
        // These pointers refer to the strings in arguments, which stay alive and unchanged through
        // the call.
        argv.push_back(argument.c_str());
    }
    const int seed = read_command_line(static_cast<int>(argv.size()), argv.data());
    return {grayscale, vmode, windowscale, seed};
}

TEST(CommandLine, NoArgumentsLeaveTheDefaults) {
    const Settings s = read({});
    EXPECT_EQ(s.grayscale, 0);
    EXPECT_EQ(s.vmode, -1);
    EXPECT_EQ(s.windowscale, 0.0F);
    EXPECT_EQ(s.seed, 1);
}

TEST(CommandLine, LettersInEitherCase) {
    const Settings s = read({"/g", "/r5", "/w0.5", "/v2"});
    EXPECT_EQ(s.grayscale, 1);
    EXPECT_EQ(s.seed, 5);
    EXPECT_EQ(s.windowscale, 0.5F);
    EXPECT_EQ(s.vmode, 2);
}

TEST(CommandLine, TheFirstOfARepeatedOptionWins) {
    EXPECT_EQ(read({"/R5", "/R7"}).seed, 5);
    EXPECT_EQ(read({"/V2", "/V3"}).vmode, 2);
    EXPECT_EQ(read({"/W0.25", "/W0.75"}).windowscale, 0.25F);
}

TEST(CommandLine, OtherArgumentsAreSkipped) {
    const Settings s = read({"/", "/X", "-G", "G", "", "--root", "/Gxyz-ignored"});
    EXPECT_EQ(s.grayscale, 1); // only "/Gxyz-ignored" counts: the rest of a /G is ignored
    EXPECT_EQ(s.vmode, -1);
    EXPECT_EQ(s.seed, 1);
    // The same kinds of argument without the last one leave grayscale at 0, which shows that it
    // alone set the flag above.
    EXPECT_EQ(read({"/", "/X", "-G", "G"}).grayscale, 0);
}

TEST(CommandLine, SeedValues) {
    // A /R without a usable number means seed 0, not the default of 1 that applies when the option
    // is absent.
    const std::pair<const char*, int> cases[] = {
        {"/R", 0}, {"/Rabc", 0}, {"/R=5", 0}, {"/R+5", 5}, {"/R65537", 1}, {"/R-1", -1},
    };
    for (const auto& [argument, seed] : cases) {
        EXPECT_EQ(read({argument}).seed, seed) << argument;
    }
}

TEST(CommandLine, ModeValuesThatAskWithTheMenu) {
    // All three end up as -1, the same as giving no /V: 65535 through its low 16 bits, 99999999999
    // through the 32-bit limit first. A bare /V is mode 0 instead.
    for (const char* argument : {"/V-1", "/V65535", "/V99999999999"}) {
        EXPECT_EQ(read({argument}).vmode, -1) << argument;
    }
    EXPECT_EQ(read({"/V"}).vmode, 0);
    EXPECT_EQ(read({"/V4"}).vmode, 4);
}

TEST(CommandLine, FactorsThatMeanTheWholeScreen) {
    for (const char* argument : {"/W", "/W0", "/Wabc"}) {
        EXPECT_EQ(read({argument}).windowscale, 0.0F) << argument;
    }
}

struct SettleCase {
    const char* argument;
    std::uint32_t settled_bits;
};

TEST(WindowFactor, IsSettledOnceBeforeTheFirstTurn) {
    // 0x3F666666 is 0.9, the result for factors of 1 or more, infinity included. Values between 0
    // and 1 stay as they are, even 0.99999, and negative ones become positive zero.
    const SettleCase cases[] = {
        {"/W1", 0x3F666666u},     {"/W2.5", 0x3F666666u},    {"/W0.9", 0x3F666666u},
        {"/W1e999", 0x3F666666u}, {"/W0.5", 0x3F000000u},    {"/W0", 0x00000000u},
        {"/W-0.5", 0x00000000u},  {"/W-1e999", 0x00000000u}, {"/W0.99999", 0x3F7FFF58u},
    };
    for (const SettleCase& c : cases) {
        read({c.argument});
        settle_windowscale();
        EXPECT_EQ(std::bit_cast<std::uint32_t>(windowscale), c.settled_bits) << c.argument;
    }
    // Set directly because the parser reads "nan" as 0 and could not produce this value.
    windowscale = NAN;
    settle_windowscale();
    EXPECT_EQ(std::bit_cast<std::uint32_t>(windowscale), 0u);
}

} // namespace
} // namespace ca32k
