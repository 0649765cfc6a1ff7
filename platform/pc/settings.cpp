/*
 * Looks settings up in the environment, matches them against the table's space-separated words,
 * and makes the error and help texts from the same entries. An unset or empty variable counts as
 * the entry's default. Matching gives a word's place, which the header's templates use as an index
 * into the caller's values.
 */
#include "platform/pc/settings.h"

#include "platform/pc/program_name.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace ca32k {

namespace {

constexpr std::size_t kHelpNameColumn = 18; // where the help lines begin, after the names
constexpr std::size_t kHelpWidth = 77;

// "auto, sdl, terminal".
std::string words_text(const Setting& entry) {
    std::string text;
    for (std::size_t start = 0; start < entry.words.size();) {
        // The last word has no space after it, so find's npos is cut to the size: in "auto sdl
        // terminal" the words end at 4, 8 and 17, and start then becomes 18, which ends the loop.
        const std::size_t end = std::min(entry.words.find(' ', start), entry.words.size());
        if (!text.empty()) {
            text += ", ";
        }
        text += entry.words.substr(start, end - start);
        start = end + 1;
    }
    return text;
}

} // namespace

const char* setting_value(const Setting& entry) {
    // getenv needs a terminated string, which a string_view does not promise, hence the copy.
    return std::getenv(std::string(entry.name).c_str());
}

std::string_view setting_text(const Setting& entry) {
    const char* value = setting_value(entry);
    // The view may point into the environment itself, so a later change to the variable can
    // invalidate it.
    return value != nullptr && *value != '\0' ? std::string_view(value) : entry.default_value;
}

std::optional<std::size_t> find_setting_word(const Setting& entry, const char* value) {
    const std::string_view wanted =
        value == nullptr || *value == '\0' ? entry.default_value : std::string_view(value);
    std::size_t place = 0;
    for (std::size_t start = 0; start < entry.words.size(); ++place) {
        const std::size_t end = std::min(entry.words.find(' ', start), entry.words.size());
        // Whole words are compared, case included: "sdl" in "auto sdl terminal" gives place 1,
        // while "sd" gives nullopt.
        if (entry.words.substr(start, end - start) == wanted) {
            return place;
        }
        start = end + 1;
    }
    return std::nullopt;
}

std::string setting_error(const Setting& entry, std::string_view value) {
    std::string accepted;
    if (!entry.words.empty()) {
        accepted = "one of " + words_text(entry);
        if (!entry.other.empty()) {
            accepted += " or ";
        }
    }
    accepted += entry.other;
    return std::string(entry.name) + "=" + std::string(value) + " is not " + accepted;
}

void report_setting_error(const Setting& entry, std::string_view value) {
    std::fprintf(stderr, "%s: %s\n", program_name(), setting_error(entry, value).c_str());
}

std::string wrap_text(std::string_view head, std::string_view text, std::size_t indent,
                      std::size_t width) {
    std::string wrapped;
    std::string line(head);
    bool line_has_words = false;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = std::min(text.find(' ', start), text.size());
        const std::string_view word = text.substr(start, end - start);
        start = end + 1;
        if (word.empty()) {
            continue;
        }
        // The 1 is the space before the word. A line without words yet takes its word whatever the
        // length, so an overlong word overruns the width rather than being split.
        if (line_has_words && line.size() + 1 + word.size() > width) {
            wrapped += line + "\n";
            line.assign(indent, ' ');
            line_has_words = false;
        }
        if (line_has_words) {
            line += ' ';
        }
        line += word;
        line_has_words = true;
    }
    return wrapped + line + "\n";
}

std::string setting_help(const Setting& entry) {
    std::string head = "  " + std::string(entry.name);
    // "  CA32K_RATE" is 12 characters and gets 6 spaces; "  SDL_RENDER_DRIVER" is 19, past the
    // column, and gets two, so only its first line starts further right.
    head += head.size() < kHelpNameColumn ? std::string(kHelpNameColumn - head.size(), ' ') : "  ";
    return wrap_text(head, entry.help, kHelpNameColumn, kHelpWidth);
}

} // namespace ca32k
