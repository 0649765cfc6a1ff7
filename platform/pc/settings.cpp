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
std::string words_text(const Setting& setting) {
    std::string text(setting.words);
    for (std::size_t at = text.find(' '); at != std::string::npos; at = text.find(' ', at + 2)) {
        text.insert(at, ",");
    }
    return text;
}

} // namespace

const char* setting_value(const Setting& setting) {
    return std::getenv(std::string(setting.name).c_str());
}

std::string_view setting_text(const Setting& setting) {
    const char* value = setting_value(setting);
    return value != nullptr && *value != '\0' ? std::string_view(value) : setting.default_value;
}

std::optional<std::size_t> find_setting_word(const Setting& setting, const char* value) {
    const std::string_view wanted =
        value == nullptr || *value == '\0' ? setting.default_value : std::string_view(value);
    std::size_t place = 0;
    for (std::size_t start = 0; start < setting.words.size(); ++place) {
        const std::size_t end = std::min(setting.words.find(' ', start), setting.words.size());
        if (setting.words.substr(start, end - start) == wanted) {
            return place;
        }
        start = end + 1;
    }
    return std::nullopt;
}

std::string setting_error(const Setting& setting, std::string_view value) {
    std::string accepted;
    if (!setting.words.empty()) {
        accepted = "one of " + words_text(setting);
        if (!setting.other.empty()) {
            accepted += " or ";
        }
    }
    accepted += setting.other;
    return std::string(setting.name) + "=" + std::string(value) + " is not " + accepted;
}

void report_setting_error(const Setting& setting, std::string_view value) {
    std::fprintf(stderr, "%s: %s\n", program_name(), setting_error(setting, value).c_str());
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
        if (line_has_words && line.size() + 1 + word.size() > width) {
            wrapped += line + "\n";
            line.assign(indent, ' ');
            line_has_words = false;
        }
        line += (line_has_words ? " " : "") + std::string(word);
        line_has_words = true;
    }
    return wrapped + line + "\n";
}

std::string setting_help(const Setting& setting) {
    std::string head = "  " + std::string(setting.name);
    head += head.size() < kHelpNameColumn ? std::string(kHelpNameColumn - head.size(), ' ') : "  ";
    return wrap_text(head, setting.help, kHelpNameColumn, kHelpWidth);
}

} // namespace ca32k
