// CA32K_RECIPE: whether the display program ends with the line that recreates its last screen
// (platform/kit/run_recipe.h): auto (the default) when standard error is a terminal, 1 always,
// 0 never.
#pragma once

namespace ca32k {

enum class RecipeAtEnd {
    automatic, // auto: when standard error is a terminal
    always,    // 1
    never,     // 0
};

// Reads CA32K_RECIPE, as graphics mode starts for the display program. A bad value is reported
// on standard error in one line, and the result is false.
bool read_recipe_setting();
RecipeAtEnd recipe_at_end();

// Whether the line is wanted: the setting, and for auto whether standard error is a terminal.
bool recipe_wanted_at_end();

} // namespace ca32k
