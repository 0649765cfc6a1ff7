// The platform's settings that take one word of a fixed list (CA32K_DEVICE, CA32K_SWEEP,
// CA32K_GRAPHICS, ...), and the one line that reports any other value. A setting unset or empty
// takes its first word, its default.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace ca32k {

template <typename Value> struct SettingWord {
    std::string_view word;
    Value value;
};

// The words, as a reader is told them: "auto, sdl, terminal".
template <typename Value, std::size_t N>
std::string setting_words_text(const SettingWord<Value> (&words)[N]) {
    std::string text;
    for (const SettingWord<Value>& word : words) {
        text += (text.empty() ? "" : ", ") + std::string(word.word);
    }
    return text;
}

// The line (without the program's name) that reports a value the setting does not take:
// "NAME=value is not one of <accepted>".
inline std::string setting_error(std::string_view name, std::string_view value,
                                 std::string_view accepted) {
    return std::string(name) + "=" + std::string(value) + " is not one of " + std::string(accepted);
}

// The value of the word `value` is (null or empty: the first word's), or nullopt.
template <typename Value, std::size_t N>
std::optional<Value> find_setting_word(const char* value, const SettingWord<Value> (&words)[N]) {
    if (value == nullptr || *value == '\0') {
        return words[0].value;
    }
    for (const SettingWord<Value>& word : words) {
        if (word.word == value) {
            return word.value;
        }
    }
    return std::nullopt;
}

// The same, with `error` setting_error's line, listing the words, for a value that is none of
// them.
template <typename Value, std::size_t N>
std::optional<Value> read_setting_word(std::string_view name, const char* value,
                                       const SettingWord<Value> (&words)[N], std::string& error) {
    const std::optional<Value> found = find_setting_word(value, words);
    if (!found) {
        error = setting_error(name, value, setting_words_text(words));
    }
    return found;
}

} // namespace ca32k
