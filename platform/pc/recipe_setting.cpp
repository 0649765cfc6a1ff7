#include "platform/pc/recipe_setting.h"

#include "platform/pc/setting_words.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace ca32k {

namespace {

constexpr SettingWord<RecipeAtEnd> kWords[] = {
    {"auto", RecipeAtEnd::automatic},
    {"1", RecipeAtEnd::always},
    {"0", RecipeAtEnd::never},
};

RecipeAtEnd setting = RecipeAtEnd::automatic;

} // namespace

bool read_recipe_setting() {
    std::string error;
    const auto found =
        read_setting_word("CA32K_RECIPE", std::getenv("CA32K_RECIPE"), kWords, error);
    if (!found) {
        std::fprintf(stderr, "ca32k: %s\n", error.c_str());
        return false;
    }
    setting = *found;
    return true;
}

RecipeAtEnd recipe_at_end() {
    return setting;
}

bool recipe_wanted_at_end() {
    switch (setting) {
    case RecipeAtEnd::always:
        return true;
    case RecipeAtEnd::never:
        return false;
    case RecipeAtEnd::automatic:
        break;
    }
    return isatty(STDERR_FILENO) != 0;
}

} // namespace ca32k
