// The settings that take one word of a list: the first word for unset or empty, exact words
// only, and the one line for anything else.
#include "platform/pc/setting_words.h"

#include <gtest/gtest.h>

namespace ca32k {
namespace {

enum class Fruit { apple, pear, plum };
constexpr SettingWord<Fruit> kFruitWords[] = {
    {"apple", Fruit::apple}, {"pear", Fruit::pear}, {"plum", Fruit::plum}};

TEST(SettingWords, ReadsTheWordsWithTheFirstForUnsetOrEmpty) {
    struct Case {
        const char* value;
        std::optional<Fruit> fruit;
    };
    const Case cases[] = {
        {nullptr, Fruit::apple}, {"", Fruit::apple},      {"apple", Fruit::apple},
        {"pear", Fruit::pear},   {"plum", Fruit::plum},   {"Pear", std::nullopt},
        {"pea", std::nullopt},   {"pears", std::nullopt}, {" plum", std::nullopt},
    };
    for (const Case& c : cases) {
        std::string error;
        const char* shown = c.value != nullptr ? c.value : "(unset)";
        EXPECT_EQ(read_setting_word("FRUIT", c.value, kFruitWords, error), c.fruit) << shown;
        EXPECT_EQ(error, c.fruit
                             ? ""
                             : "FRUIT=" + std::string(c.value) + " is not one of apple, pear, plum")
            << shown;
    }
}

TEST(SettingWords, TheLineCanNameAnotherKindOfValue) {
    EXPECT_EQ(setting_error("SIZE", "huge", setting_words_text(kFruitWords) + " or a number"),
              "SIZE=huge is not one of apple, pear, plum or a number");
}

} // namespace
} // namespace ca32k
