/*
 * Turns a run's record into text that makes the run again: a ca32k-render command, the display
 * program's command line, or a one-line message. recipe_line reads the sweep count and the
 * recorded start, recipe_of gathers the keys taken before that generation or says why it cannot,
 * and render_command joins the recipe into one line. seed_text and window_text serve both command
 * forms, so a seed or factor is spelt the same in each.
 */
#include "platform/kit/run_recipe.h"

#include "platform/kit/keycodes.h"
#include "platform/pc/sweep_count.h"

#include <cstdio>
#include <cstdlib>

namespace ca32k {

namespace {

bool letter_or_digit(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Letters and digits alone, or the keystroke in hex.
std::string key_text(std::uint16_t keystroke) {
    // A name that is already hex, such as 0x1061, passes the test below; a comma, which would
    // split the --keys list, becomes 0x332C.
    std::string name = keystroke_name(keystroke);
    for (const char c : name) {
        if (!letter_or_digit(c)) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "0x%04X", static_cast<unsigned>(keystroke));
            return hex;
        }
    }
    return name;
}

bool plain_in_a_shell(char c) {
    switch (c) {
    case '-':
    case '_':
    case '.':
    case ',':
    case ':':
    case '/':
    case '=':
    case '+':
    case '@':
    case '%':
        return true;
    default:
        return letter_or_digit(c);
    }
}

} // namespace

std::optional<RunRecipe> recipe_of(const RunOptions& start, const KeyRecord& record,
                                   std::uint64_t generation, std::string& why_not) {
    RunRecipe recipe;
    recipe.start = start;
    recipe.generation = generation;
    for (const TakenKey& key : record.keys()) {
        // With keys at 40 and 77 and generation 77, only the one at 40 goes in. Stopping here
        // relies on the keys being in rising order of sweeps.
        if (key.sweeps >= generation) {
            break;
        }
        recipe.keys += (recipe.keys.empty() ? "" : ",") + std::to_string(key.sweeps) + ":" +
                       key_text(key.keystroke);
        // Keeps a long record from growing the list further; the same test after the loop then
        // refuses it, so a cut-off list is not returned.
        if (recipe.keys.size() > kLongestArgument) {
            break;
        }
    }
    if (!record.complete_before(generation) || recipe.keys.size() > kLongestArgument) {
        why_not = "more keys were taken before it than one command line can name (an argument "
                  "holds 128 KiB)";
        return std::nullopt;
    }
    return recipe;
}

std::string seed_text(int seed) {
    // The cast wraps: 65543 gives 7 and -1 gives 65535.
    return std::to_string(static_cast<std::uint16_t>(seed));
}

std::string window_text(float factor) {
    if (factor == 0.0F) {
        return "0"; // -0 too: the same window
    }
    char text[32];
    // Tries one significant digit, then two, and so on: 0.5 passes at the first, 0.125 at the
    // third. The limit of 9 also ends the loop for a NaN, which equals nothing.
    for (int digits = 1;; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(factor));
        if (std::strtof(text, nullptr) == factor || digits == 9) { // 9 digits always read back
            return text;
        }
    }
}

std::string shell_word(std::string_view text) {
    // An empty word has to be quoted, or the shell would drop it.
    bool plain = !text.empty() && text[0] != '=';
    for (const char c : text) {
        plain = plain && plain_in_a_shell(c);
    }
    if (plain) {
        return std::string(text);
    }
    std::string word = "'";
    for (const char c : text) {
        if (c == '\'') {
            // Nothing can be escaped inside single quotes, so this closes them, adds an escaped
            // quote and opens them again.
            word += "'\\''";
        } else {
            word += c;
        }
    }
    return word + "'";
}

std::string render_command(const RunRecipe& recipe, std::string_view png) {
    std::string command = "ca32k-render --mode " + std::to_string(recipe.start.mode) + " --seed " +
                          seed_text(recipe.start.seed) + " --window " +
                          shell_word(window_text(recipe.start.window));
    if (recipe.start.grey) {
        command += " --gray";
    }
    if (!recipe.keys.empty()) {
        command += " --keys " + shell_word(recipe.keys);
    }
    return command + " --generations " + std::to_string(recipe.generation) + " --png " +
           shell_word(png);
}

std::string command_line_of(const RunOptions& start) {
    std::string line = "/V" + std::to_string(start.mode) + " /R" + seed_text(start.seed) + " /W" +
                       window_text(start.window);
    if (start.grey) {
        line += " /G";
    }
    return line;
}

std::string recipe_line(std::string_view program) {
    const std::uint64_t generation = sweeps_done();
    const std::string head = std::string(program) + ": ";
    const std::optional<RunOptions>& start = recorded_run_start();
    if (!start) {
        return head + "no run to recreate";
    }
    std::string why_not;
    const std::optional<RunRecipe> recipe = recipe_of(*start, taken_keys(), generation, why_not);
    const std::string name = "generation " + std::to_string(generation);
    if (!recipe) {
        return head + name + " cannot be recreated: " + why_not;
    }
    return head + "to recreate " + name + ": " +
           render_command(*recipe, "ca32k-generation-" + std::to_string(generation) + ".png");
}

} // namespace ca32k
