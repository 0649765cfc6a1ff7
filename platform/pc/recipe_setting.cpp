/*
 * Turns the environment's word into one stored choice, which later calls combine with the state of
 * standard error. Until a read succeeds, the choice is automatic.
 */
#include "platform/pc/recipe_setting.h"

#include "platform/pc/settings.h"

#include <iterator>
#include <optional>
#include <unistd.h>

namespace ca32k {

namespace {

constexpr const Setting& kRecipe = setting("CA32K_RECIPE");
// For each of its words: auto, 1, 0.
constexpr RecipeAtEnd kValues[] = {RecipeAtEnd::automatic, RecipeAtEnd::always, RecipeAtEnd::never};
// Catches a word added without its value; the order of the two lists is not checked.
static_assert(std::size(kValues) == word_count(kRecipe));

RecipeAtEnd at_end = RecipeAtEnd::automatic;

} // namespace

bool read_recipe_setting() {
    const std::optional<RecipeAtEnd> found = read_setting_word_or_report(kRecipe, kValues);
    if (!found) {
        return false;
    }
    // Reached only for an accepted word, so a failed read leaves the earlier choice standing.
    at_end = *found;
    return true;
}

RecipeAtEnd recipe_at_end() {
    return at_end;
}

bool recipe_wanted_at_end() {
    switch (at_end) {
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
