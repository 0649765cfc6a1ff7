// The run's record (the start and every keystroke taken, with the sweep count then) and the
// ca32k-render command made from it: a run typed at by a user at given generations, with Pause,
// a full buffer, G, keys of other layouts and the timed new pattern, is made again, pixel for
// pixel, by a headless run with the command's options; the command's words survive a shell.
#include "control/command_line.h"
#include "platform/headless/key_script.h"
#include "platform/kit/keycodes.h"
#include "platform/kit/run_recipe.h"
#include "platform/pc/bit_cast.h"
#include "platform/pc/graphics.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/new_pattern.h"
#include "platform/pc/recipe_setting.h"
#include "platform/pc/run_record.h"
#include "platform/pc/sweep_count.h"
#include "run/headless_run.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace ca32k {
namespace {

using namespace std::chrono_literals;

constexpr DeviceKey kPause{true, 0};
DeviceKey key(char c) {
    return {false, *ascii_keystroke(c)};
}
DeviceKey key(std::uint16_t keystroke) {
    return {false, keystroke};
}

// A user who types: at the poll that sees N sweeps completed what `at[N]` holds, and while Pause
// holds the program what `while_held` holds, one entry a wait.
struct Typing {
    std::map<std::uint64_t, std::vector<DeviceKey>> at;
    std::deque<std::vector<DeviceKey>> while_held;
};
Typing typing;

class TypistDevice final : public Device {
  public:
    void poll(DeviceInput& input) override {
        const auto due = typing.at.find(sweeps_done());
        if (due != typing.at.end()) {
            input.keys.insert(input.keys.end(), due->second.begin(), due->second.end());
            typing.at.erase(due);
        }
    }
    void wait(DeviceClock::time_point, DeviceInput& input) override {
        if (typing.while_held.empty()) {
            input.close = true; // nothing more would come
            return;
        }
        input.keys.insert(input.keys.end(), typing.while_held.front().begin(),
                          typing.while_held.front().end());
        typing.while_held.pop_front();
    }
};
std::unique_ptr<Device> open_typist(const FrameView&, int& error) {
    error = grOk;
    return std::make_unique<TypistDevice>();
}

HeadlessResult typed_run(std::vector<std::string> arguments, Typing what,
                         std::uint64_t generations) {
    typing = std::move(what);
    HeadlessRun run;
    run.arguments = std::move(arguments);
    run.generations = generations;
    run.view = open_typist;
    return run_headless(run);
}

// What ca32k-render does with the recipe's options.
HeadlessResult replayed(const RunRecipe& recipe) {
    HeadlessRun run;
    run.arguments = {"/V" + std::to_string(recipe.start.mode), "/R" + seed_text(recipe.start.seed),
                     "/W" + window_text(recipe.start.window)};
    if (recipe.start.grey) {
        run.arguments.emplace_back("/G");
    }
    std::string error;
    EXPECT_TRUE(parse_key_script(recipe.keys, run.keys, error)) << error << ": " << recipe.keys;
    run.generations = recipe.generation;
    return run_headless(run);
}

RunRecipe recipe_now() {
    std::string why_not;
    const auto recipe =
        recipe_of(recorded_run_start().value(), taken_keys(), sweeps_done(), why_not);
    EXPECT_TRUE(recipe) << why_not;
    return recipe.value_or(RunRecipe{});
}

// The keys the system took, and only those: a burst past the buffer loses what does not fit,
// Pause discards what was waiting and what is typed while held, and each key taken is recorded
// with the sweeps completed when it was taken, one a poll.
TEST(RunRecord, HoldsEveryKeyTakenWithItsSweepCount) {
    Typing typing;
    typing.at[3] = {key('g')};
    for (int i = 0; i < kKeyboardBufferSize + 3; ++i) {
        typing.at[10].push_back(key(static_cast<char>('a' + i)));
    }
    typing.at[40] = {key('x'), kPause};
    typing.while_held = {{key('y'), key(keys::kEsc)}, {kPause}};
    typing.at[50] = {key(std::uint16_t{0x1061})};
    const HeadlessResult run = typed_run({"/V1", "/R7", "/W0.5", "/G"}, typing, 60);
    ASSERT_TRUE(run.stopped);

    std::vector<TakenKey> expected = {{3, *ascii_keystroke('g')}};
    for (int i = 0; i < kKeyboardBufferSize; ++i) {
        expected.push_back({10u + i, *ascii_keystroke(static_cast<char>('a' + i))});
    }
    expected.push_back({50, 0x1061});
    EXPECT_EQ(taken_keys().keys(), expected);
    EXPECT_TRUE(taken_keys().complete_before(60));
    EXPECT_EQ(recorded_run_start(), (RunOptions{1, 7, true, 0.5F}));
}

// The screen at the generation the command names is the screen the command makes.
TEST(RunRecipe, TheCommandMakesTheSameScreen) {
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        Typing typing;
        std::uint64_t generations;
        RunOptions start;
    };
    Typing busy;
    busy.at[2] = {key('G'), key('q')};
    busy.at[9] = {key(std::uint16_t{0x1061}), key(std::uint16_t{keys::kF1 + (8 << 8)}),
                  key(std::uint16_t{0})};
    for (int i = 0; i < kKeyboardBufferSize + 4; ++i) {
        busy.at[20].push_back(key(i % 3 == 0 ? 'g' : '!'));
    }
    busy.at[44] = {kPause, key('g')};
    busy.while_held = {{key('g'), key('g')}, {key('.')}, {kPause}};
    busy.at[47] = {key(std::uint16_t{0x2C2C}), key(keys::kSpace)};
    Typing none;
    const Case cases[] = {
        {"keys of every kind", {"/V1", "/R7"}, busy, 60, {1, 7, false, 0.0F}},
        {"/W1.5 is 0.9, /R-1 is 65535, grey",
         {"/V2", "/R-1", "/W1.5", "/G"},
         busy,
         30,
         {2, -1, true, bit_cast<float>(std::uint32_t{0x3F666666})}},
        {"/W0.95 kept, /R70000 its low 16 bits",
         {"/V1", "/R70000", "/W0.95"},
         busy,
         48,
         {1, 70000 - 65536, false, 0.95F}},
        {"a factor of many digits",
         {"/V1", "/R3", "/W0.7123456789"},
         busy,
         25,
         {1, 3, false, 0.7123456789F}},
        {"no key: the first pattern", {"/V3", "/W-2"}, none, 0, {3, 1, false, 0.0F}},
        {"a key before the first sweep",
         {"/V1", "/R2"},
         Typing{{{0, {key('g')}}}, {}},
         5,
         {1, 2, false, 0.0F}},
    };
    for (const Case& c : cases) {
        const HeadlessResult run = typed_run(c.arguments, c.typing, c.generations);
        ASSERT_TRUE(run.stopped) << c.name;
        EXPECT_EQ(recorded_run_start(), c.start) << c.name;
        const RunRecipe recipe = recipe_now();
        EXPECT_EQ(recipe.generation, c.generations) << c.name;
        const HeadlessResult again = replayed(recipe);
        EXPECT_EQ(again.sweeps, run.sweeps) << c.name;
        EXPECT_TRUE(again.screen.pixels == run.screen.pixels) << c.name << ": " << recipe.keys;
    }
}

DeviceClock::time_point fake_time{};
// A minute later at every read: the new pattern's clock is read once a key poll.
DeviceClock::time_point a_minute_a_read() {
    fake_time += 1min;
    return fake_time;
}

// The timed new pattern is a keystroke like any other: in the record, and in the command.
TEST(RunRecipe, TheTimedNewPatternIsInTheCommand) {
    set_new_pattern_interval(2.5, a_minute_a_read);
    const HeadlessResult run = typed_run({"/V1", "/R9"}, Typing{{{7, {key('g')}}}, {}}, 30);
    set_new_pattern_interval(0);
    ASSERT_TRUE(run.stopped);
    const RunRecipe recipe = recipe_now();
    // The pattern's time starts at its first poll; a minute a poll, 2.5 minutes are up at its
    // fourth.
    EXPECT_EQ(recipe.keys, "4:space,7:g,11:space,15:space,19:space,23:space,27:space");
    EXPECT_TRUE(replayed(recipe).screen.pixels == run.screen.pixels);
}

TEST(RunRecipe, TheCommandsText) {
    RunRecipe recipe;
    recipe.start = {2, -1, true, bit_cast<float>(std::uint32_t{0x3F666666})};
    KeyRecord record;
    for (const TakenKey& taken : std::vector<TakenKey>{{3, *ascii_keystroke('g')},
                                                       {10, 0x1061},
                                                       {12, keys::kF1 + (8 << 8)},
                                                       {15, keys::kSpace},
                                                       {20, *ascii_keystroke(',')},
                                                       {21, *ascii_keystroke('\'')},
                                                       {22, keys::kEsc},
                                                       {40, *ascii_keystroke('x')}}) {
        record.take(taken.sweeps, taken.keystroke);
    }
    std::string why_not;
    const auto at_40 = recipe_of(recipe.start, record, 40, why_not);
    ASSERT_TRUE(at_40);
    EXPECT_EQ(render_command(*at_40, "screen.png"),
              "ca32k-render --mode 2 --seed 65535 --window 0.9 --gray --keys "
              "3:g,10:0x1061,12:f9,15:space,20:0x332C,21:0x2827,22:esc --generations 40 --png "
              "screen.png")
        << "the key taken at 40 came after the screen";
    const auto at_0 = recipe_of({1, 1, false, 0.0F}, record, 0, why_not);
    ASSERT_TRUE(at_0);
    EXPECT_EQ(
        render_command(*at_0, "it's mine.png"),
        "ca32k-render --mode 1 --seed 1 --window 0 --generations 0 --png 'it'\\''s mine.png'");
    EXPECT_EQ(command_line_of(recipe.start), "/V2 /R65535 /W0.9 /G");
    EXPECT_EQ(command_line_of({3, 5, false, 0.5F}), "/V3 /R5 /W0.5");
}

// Every keystroke's name in a recipe reads back as that very keystroke, and is letters and
// digits or hex: no shell character.
TEST(RunRecipe, EveryKeystrokeReadsBackExactly) {
    constexpr unsigned kChunk = 4096; // keystrokes a command
    for (unsigned first = 0; first <= 0xFFFF; first += kChunk) {
        KeyRecord record;
        for (unsigned keystroke = first; keystroke < first + kChunk; ++keystroke) {
            record.take(keystroke, static_cast<std::uint16_t>(keystroke));
        }
        std::string why_not;
        const auto recipe = recipe_of({}, record, first + kChunk, why_not);
        ASSERT_TRUE(recipe) << why_not;
        std::multimap<std::uint64_t, std::uint16_t> keys;
        std::string error;
        ASSERT_TRUE(parse_key_script(recipe->keys, keys, error)) << error;
        ASSERT_EQ(keys.size(), kChunk);
        for (const auto& [sweeps, keystroke] : keys) {
            ASSERT_EQ(keystroke, sweeps) << keystroke_name(keystroke);
        }
        EXPECT_EQ(shell_word(recipe->keys), recipe->keys) << "nothing to quote";
    }
    EXPECT_EQ(keystroke_name(0x011B), "esc");
    EXPECT_EQ(keystroke_name(0x4400), "f10");
    EXPECT_EQ(keystroke_name(0x1E61), "a");
    EXPECT_EQ(keystroke_name(0x1061), "0x1061");
    EXPECT_EQ(keystroke_name(0x2827), "'");
}

TEST(RunRecipe, TheFactorReadsBackAsTheSameSingle) {
    const float factors[] = {
        0.0F,
        -0.0F,
        0.5F,
        0.95F,
        0.1F,
        1e-5F,
        0.999999F,
        bit_cast<float>(std::uint32_t{0x3F666666}),
        std::nextafter(0.5F, 1.0F),
        std::nextafter(1.0F, 0.0F),
        std::numeric_limits<float>::denorm_min(),
        0.7123456789F,
    };
    for (const float factor : factors) {
        const std::string text = window_text(factor);
        EXPECT_EQ(text_to_float(text.c_str()), factor == 0.0F ? 0.0F : factor) << text;
        EXPECT_EQ(text.find_first_not_of("0123456789.e-"), std::string::npos) << text;
        EXPECT_LE(text.size(), 15u) << text;
    }
    EXPECT_EQ(window_text(0.5F), "0.5");
    EXPECT_EQ(window_text(bit_cast<float>(std::uint32_t{0x3F666666})), "0.9");
    EXPECT_EQ(window_text(1e-5F), "1e-05");
    EXPECT_EQ(seed_text(-32768), "32768");
    EXPECT_EQ(seed_text(-1), "65535");
    EXPECT_EQ(seed_text(7), "7");
}

// The words of a command, through /bin/sh, come back as they were.
std::vector<std::string> words_through_the_shell(const std::string& words) {
    const std::string command = "printf '%s\\n' " + words;
    std::FILE* shell = popen(command.c_str(), "r");
    std::string out;
    char buffer[4096];
    std::size_t n = 0;
    while (shell != nullptr && (n = std::fread(buffer, 1, sizeof buffer, shell)) > 0) {
        out.append(buffer, n);
    }
    EXPECT_EQ(shell != nullptr ? pclose(shell) : -1, 0) << command;
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < out.size()) {
        const std::size_t end = out.find('\n', start);
        lines.push_back(out.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

TEST(RunRecipe, ShellWordsComeBackThroughTheShell) {
    std::vector<std::string> texts = {"plain",       "a b",   "it's", "''",    "$HOME", "`id`",
                                      "a\\b",        "!1",    "*",    "~",     "#x",    "=ls",
                                      "a;b|c&d>e<f", "\"q\"", "x\ty", "(){}[]"};
    std::string every;
    for (int c = 1; c < 128; ++c) {
        if (c != '\n') {
            every += static_cast<char>(c);
        }
    }
    texts.push_back(every);
    std::string words;
    for (const std::string& text : texts) {
        words += " " + shell_word(text);
    }
    EXPECT_EQ(words_through_the_shell(words), texts);
    for (const char* plain : {"0.5", "3:g,10:0x1061", "ca32k-generation-12.png", "a/b_c=d+e@f%"}) {
        EXPECT_EQ(shell_word(plain), plain);
    }
    EXPECT_EQ(shell_word("it's"), "'it'\\''s'");
    EXPECT_EQ(shell_word(""), "''");
}

// A flood of keys is held to what one argument can name; past it the record only counts, and a
// screen after the first key it did not keep cannot be recreated, one before it still can.
TEST(RunRecord, AFloodOfKeysIsBoundedAndSaysSo) {
    KeyRecord record;
    const std::uint64_t first = 1'000'000'000;
    for (std::uint64_t i = 0; i < KeyRecord::kMostKeys + 10; ++i) {
        record.take(first + i, 0x2D78);
    }
    EXPECT_EQ(record.keys().size(), KeyRecord::kMostKeys);
    EXPECT_EQ(record.taken(), KeyRecord::kMostKeys + 10);
    const std::uint64_t unkept = first + KeyRecord::kMostKeys;
    EXPECT_TRUE(record.complete_before(unkept));
    EXPECT_FALSE(record.complete_before(unkept + 1));
    std::string why_not;
    EXPECT_FALSE(recipe_of({}, record, unkept + 1, why_not));
    EXPECT_EQ(why_not, "more keys were taken before it than one command line can name (an "
                       "argument holds 128 KiB)");
    // All kept, but too long to name: 10-digit counts, 15 bytes an entry.
    why_not.clear();
    EXPECT_FALSE(recipe_of({}, record, unkept, why_not));
    EXPECT_FALSE(why_not.empty());
    const auto short_enough = recipe_of({}, record, first + 8000, why_not);
    ASSERT_TRUE(short_enough);
    EXPECT_LE(short_enough->keys.size(), kLongestArgument);
    record.clear();
    EXPECT_TRUE(record.keys().empty());
    EXPECT_TRUE(record.complete_before(unkept + 1));
}

// The line on standard error names the program, the generation and the command.
TEST(RunRecipe, TheLine) {
    const HeadlessResult run = typed_run({"/V1", "/R7"}, Typing{{{4, {key('g')}}}, {}}, 12);
    ASSERT_TRUE(run.stopped);
    EXPECT_EQ(recipe_line("ca32k"),
              "ca32k: to recreate generation 12: ca32k-render --mode 1 --seed 7 --window 0 "
              "--keys 4:g --generations 12 --png ca32k-generation-12.png");
}

TEST(RecipeSetting, AutoOneOrZero) {
    const std::pair<const char*, std::optional<RecipeAtEnd>> cases[] = {
        {nullptr, RecipeAtEnd::automatic},
        {"", RecipeAtEnd::automatic},
        {"auto", RecipeAtEnd::automatic},
        {"1", RecipeAtEnd::always},
        {"0", RecipeAtEnd::never},
        {"yes", std::nullopt},
        {"01", std::nullopt},
    };
    for (const auto& [value, expected] : cases) {
        if (value == nullptr) {
            unsetenv("CA32K_RECIPE");
        } else {
            setenv("CA32K_RECIPE", value, 1);
        }
        EXPECT_EQ(read_recipe_setting(), expected.has_value()) << (value ? value : "unset");
        if (expected) {
            EXPECT_EQ(recipe_at_end(), *expected) << (value ? value : "unset");
        }
    }
    setenv("CA32K_RECIPE", "1", 1);
    ASSERT_TRUE(read_recipe_setting());
    EXPECT_TRUE(recipe_wanted_at_end());
    setenv("CA32K_RECIPE", "0", 1);
    ASSERT_TRUE(read_recipe_setting());
    EXPECT_FALSE(recipe_wanted_at_end());
    unsetenv("CA32K_RECIPE");
    ASSERT_TRUE(read_recipe_setting());
}

} // namespace
} // namespace ca32k
