// The table of settings: each entry's help line tells what the entry says it takes, the readers'
// words and the one error line, and ca32k --help's lines made from it.
#include "platform/pc/new_pattern.h"
#include "platform/pc/pace.h"
#include "platform/pc/settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace ca32k {
namespace {

// Empty text gives no parts, so a setting without words adds no checks, and a separator at the
// very end adds no empty part: "a\nb\n" gives "a" and "b". Two separators in a row do give an
// empty part between them.
std::vector<std::string> split(std::string_view text, char separator) {
    std::vector<std::string> parts;
    std::istringstream in{std::string(text)};
    for (std::string part; std::getline(in, part, separator);) {
        parts.push_back(part);
    }
    return parts;
}

// The numbers a text names: "from 0.01 to 1000000" has 0.01 and 1000000.
std::vector<std::string> numbers_in(std::string_view text) {
    std::vector<std::string> numbers;
    std::string number;
    // The added space ends a number that stands last in the text; without it that number would
    // never be pushed.
    for (const char c : std::string(text) + " ") {
        // A dot counts only inside a number already begun, so "0.01" stays whole while a dot after
        // a word is skipped.
        if ((c >= '0' && c <= '9') || (c == '.' && !number.empty())) {
            number += c;
        } else if (!number.empty()) {
            // A dot left at the end is the sentence's full stop, not a decimal point: "60." gives
            // "60".
            numbers.push_back(number.back() == '.' ? number.substr(0, number.size() - 1) : number);
            number.clear();
        }
    }
    return numbers;
}

// Whether `word` stands in `text` as a word of its own ("sdl" in "auto, sdl or terminal").
bool names_word(std::string_view text, std::string_view word) {
    // Digits and the underscore count as letters, so "6" is not found in "64". A dot does not, so
    // a number may end a sentence.
    const auto is_letter = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '_';
    };
    // The search goes on one character after each failed place, so a word that first appears
    // inside a longer one is still found later: "auto" in "automatic or auto".
    for (std::size_t at = text.find(word); at != std::string_view::npos;
         at = text.find(word, at + 1)) {
        const std::size_t end = at + word.size();
        if ((at == 0 || !is_letter(text[at - 1])) &&
            (end == text.size() || !is_letter(text[end]))) {
            return true;
        }
    }
    return false;
}

// What --help says of a setting is what the table says it takes: each word, the default, and
// each number of what else it takes.
TEST(Settings, EachHelpLineTellsWhatItsSettingTakes) {
    std::set<std::string_view> names;
    // The set's insert reports false in second when the name is already there, which is how a
    // duplicate entry shows.
    for (const Setting& entry : kSettings) {
        EXPECT_TRUE(names.insert(entry.name).second) << entry.name << " twice";
        EXPECT_FALSE(entry.help.empty()) << entry.name;
        for (const std::string& word : split(entry.words, ' ')) {
            EXPECT_TRUE(names_word(entry.help, word)) << entry.name << " " << word;
        }
        // A null value stands for an unset variable, so this lookup has to fall back on the
        // default and find it among the words. Entries that lack either words or a default are
        // left out.
        if (!entry.words.empty() && !entry.default_value.empty()) {
            EXPECT_TRUE(find_setting_word(entry, nullptr).has_value())
                << entry.name << ": the default is one of its words";
        }
        if (!entry.default_value.empty()) {
            EXPECT_TRUE(names_word(entry.help, entry.default_value)) << entry.name;
            EXPECT_NE(entry.help.find("default"), std::string_view::npos) << entry.name;
        }
        for (const std::string& number : numbers_in(entry.other)) {
            EXPECT_TRUE(names_word(entry.help, number)) << entry.name << " " << number;
        }
    }
}

// The table's grammars name the ranges their readers hold values to.
TEST(Settings, TheGrammarsNameTheReadersRanges) {
    // The comma after the range pins its upper end: without it, a limit of 1000000 would also
    // match a text that says 10000000.
    EXPECT_NE(setting("CA32K_RATE").other.find("from " + rate_range_text() + ","),
              std::string_view::npos);
    EXPECT_EQ(*parse_rate(setting("CA32K_RATE").default_value), 60);
    const std::vector<std::string> minutes = numbers_in(setting("CA32K_NEW_PATTERN").other);
    // This stops the test before the indexing below if the text does not name exactly two numbers,
    // the shortest and the longest time.
    ASSERT_EQ(minutes.size(), 2u);
    EXPECT_EQ(*parse_new_pattern_minutes(minutes[0]), 0);
    EXPECT_EQ(*parse_new_pattern_minutes(minutes[1]), kLongestNewPatternMinutes);
    EXPECT_EQ(*parse_new_pattern_minutes(setting("CA32K_NEW_PATTERN").default_value), 0);
}

TEST(Settings, AWordSettingTakesItsWordsWithTheDefaultForUnsetOrEmpty) {
    constexpr const Setting& kGraphics = setting("CA32K_GRAPHICS"); // auto kitty sixel blocks
    // Each value equals its word's position, so the result tells which word was matched: "sixel",
    // third in the list, reads as 2.
    constexpr int kPlaces[] = {0, 1, 2, 3};
    struct Case {
        const char* value;
        std::optional<int> place;
    };
    const Case cases[] = {
        {nullptr, 0},    {"", 0},        {"auto", 0},        {"kitty", 1},
        {"sixel", 2},    {"blocks", 3},  {"Kitty", {}},      {"kit", {}},
        {"blockss", {}}, {" sixel", {}}, {"auto kitty", {}}, {"sixel,", {}},
    };
    for (const Case& c : cases) {
        // A fresh string for each case keeps one case's message from passing for the next one's,
        // and shows that a good value leaves it empty.
        std::string error;
        const char* shown = c.value != nullptr ? c.value : "(unset)";
        EXPECT_EQ(read_setting_word(kGraphics, c.value, kPlaces, error), c.place) << shown;
        // The message is built only for cases without a place. The null value has place 0, so no
        // std::string is ever made from a null pointer.
        EXPECT_EQ(error, c.place ? ""
                                 : "CA32K_GRAPHICS=" + std::string(c.value) +
                                       " is not one of auto, kitty, sixel, blocks")
            << shown;
    }
    // Without a default, unset is no word: its reader decides (CA32K_COLORS asks the terminal).
    EXPECT_FALSE(find_setting_word(setting("CA32K_COLORS"), nullptr).has_value());
    // Places count from zero, so 1 means that 256 is the second of the setting's words.
    EXPECT_EQ(find_setting_word(setting("CA32K_COLORS"), "256"), 1u);
}

TEST(Settings, TheOneErrorLineNamesWhatTheSettingTakes) {
    struct Case {
        const char* name;
        const char* value;
        const char* line;
    };
    for (const Case& c : {
             Case{"CA32K_SWEEP", "fast", "CA32K_SWEEP=fast is not one of auto, reference"},
             Case{"CA32K_SCALE", "huge",
                  "CA32K_SCALE=huge is not one of auto, integer, fit or a whole number from 1 to "
                  "64"},
             Case{"CA32K_RATE", "",
                  "CA32K_RATE= is not a number of generations a second from 0.01 to 1000000, nor "
                  "max"},
             Case{"XSCREENSAVER_WINDOW", "0x", "XSCREENSAVER_WINDOW=0x is not a window id"},
         }) {
        EXPECT_EQ(setting_error(setting(c.name), c.value), c.line);
    }
}

TEST(Settings, TheValueIsTheEnvironmentsOrTheDefault) {
    constexpr const Setting& kSweep = setting("CA32K_SWEEP");
    // The variable may already be set in the environment the tests were started from, so it is
    // cleared before the unset case is checked.
    unsetenv("CA32K_SWEEP");
    EXPECT_EQ(setting_value(kSweep), nullptr);
    EXPECT_EQ(setting_text(kSweep), "auto");
    setenv("CA32K_SWEEP", "", 1);
    // An empty value reads as the default, just as an unset one does.
    EXPECT_EQ(setting_text(kSweep), "auto");
    setenv("CA32K_SWEEP", "reference", 1);
    EXPECT_EQ(setting_text(kSweep), "reference");
    // The environment belongs to the whole process, so the variable is removed again for the tests
    // that run after this one.
    unsetenv("CA32K_SWEEP");
}

// ca32k --help's lines: the name, then the help line from column 18 (two spaces after a longer
// name), wrapped within 77 columns.
TEST(Settings, TheHelpLinesSitBesideTheNames) {
    EXPECT_EQ(setting_help(setting("CA32K_RATE")),
              "  CA32K_RATE      generations a second, 0.01 to 1000000 (default 60), or max\n"
              "                  (flat out)\n");
    EXPECT_EQ(setting_help(setting("XSCREENSAVER_WINDOW")),
              "  XSCREENSAVER_WINDOW  the window to draw in, set by xscreensaver\n");
    EXPECT_TRUE(setting_help(setting("SDL_VIDEODRIVER")).starts_with("  SDL_VIDEODRIVER the "));
    for (const Setting& entry : kSettings) {
        std::string rejoined;
        // The wrapped lines are put back together and compared with the whole help text, so a word
        // lost, doubled or moved by the wrapping shows up for every setting.
        for (const std::string& line : split(setting_help(entry), '\n')) {
            EXPECT_LE(line.size(), 77u) << line;
            // A first line starts with exactly two spaces and then the name, so three spaces mark
            // a continuation line, whose 18 columns of indent are cut off.
            rejoined += line.substr(line.starts_with("   ") ? 18 : 0) + " ";
        }
        // Two spaces and a name padded to 16 make the 18 columns: CA32K_RATE has 10 letters and
        // gets 6 spaces, SDL_VIDEODRIVER has 15 and gets 1. From 16 letters on the gap is 2, as
        // for XSCREENSAVER_WINDOW with 19.
        EXPECT_EQ(rejoined,
                  "  " + std::string(entry.name) +
                      std::string(entry.name.size() < 16 ? 16 - entry.name.size() : 2, ' ') +
                      std::string(entry.help) + " ");
    }
}

TEST(Settings, WrapsWordsWithinTheWidth) {
    // The indent counts towards the width: "  three" takes 7 of the 9 columns, and " four" would
    // make it 12, so it moves to a line of its own.
    EXPECT_EQ(wrap_text("", "one two three four", 2, 9), "one two\n  three\n  four\n");
    EXPECT_EQ(wrap_text("> ", "a b", 0, 80), "> a b\n");
    // A word longer than the width is kept whole on its own line, past the limit, rather than cut.
    EXPECT_EQ(wrap_text("", "overlongword x", 0, 4), "overlongword\nx\n");
}

} // namespace
} // namespace ca32k
