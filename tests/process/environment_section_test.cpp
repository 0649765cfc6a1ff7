// The man pages' ENVIRONMENT sections against the table of settings (platform/pc/settings.h): a
// tagged paragraph for each setting the program tells of and for no other, naming the words the
// setting takes, its default, the numbers of what else it takes, and --view where ca32k-render
// reads it only then.
#include "platform/pc/settings.h"
#include "support/read_file.h"

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace ca32k {
namespace {

// roff's escapes and quotes as the reader sees them: "\-" is "-", "\(dq" '"', and the macros'
// quotes go.
std::string plain(std::string line) {
    for (const auto& [escape, shown] : std::vector<std::pair<std::string, std::string>>{
             {"\\-", "-"}, {"\\(dq", "'"}, {"\\(mu", "x"}, {"\\(md", "."}, {"\"", ""}}) {
        for (std::size_t at = line.find(escape); at != std::string::npos;
             at = line.find(escape, at + shown.size())) {
            line.replace(at, escape.size(), shown);
        }
    }
    if (line.starts_with(".")) {
        const std::size_t space = line.find(' ');
        line = space == std::string::npos ? "" : line.substr(space + 1);
    }
    return line;
}

// Each tagged paragraph of the ENVIRONMENT section (.TP, then .B NAME), its text plain.
std::map<std::string, std::string> environment_paragraphs(const std::string& page) {
    std::map<std::string, std::string> paragraphs;
    std::istringstream lines(page);
    bool in_environment = false;
    bool after_tp = false;
    std::string* paragraph = nullptr;
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with(".SH")) {
            in_environment = line == ".SH ENVIRONMENT";
            paragraph = nullptr;
        } else if (in_environment && after_tp && line.starts_with(".B ")) {
            paragraph = &paragraphs[line.substr(3)];
        } else if (line == ".PP") {
            paragraph = nullptr;
        } else if (paragraph != nullptr && line != ".TP") {
            paragraph->append(" ").append(plain(line)).append(" ");
        }
        after_tp = line == ".TP";
        if (after_tp) {
            paragraph = nullptr;
        }
    }
    return paragraphs;
}

bool names_word(const std::string& text, std::string_view word) {
    const auto part_of_word = [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
    };
    for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
        const std::size_t end = at + word.size();
        if ((at == 0 || !part_of_word(text[at - 1])) &&
            (end == text.size() || !part_of_word(text[end]))) {
            return true;
        }
    }
    return false;
}

std::vector<std::string> words_of(std::string_view text) {
    std::vector<std::string> words;
    std::istringstream in{std::string(text)};
    for (std::string word; in >> word;) {
        words.push_back(word);
    }
    return words;
}

// "a whole number from 1 to 64": 1 and 64.
std::vector<std::string> numbers_in(std::string_view text) {
    std::vector<std::string> numbers;
    for (std::string word : words_of(text)) {
        while (!word.empty() && (word.back() == ',' || word.back() == '.')) {
            word.pop_back();
        }
        if (!word.empty() && word.find_first_not_of("0123456789.") == std::string::npos) {
            numbers.push_back(word);
        }
    }
    return numbers;
}

void expect_environment_is_the_table(const char* page_name, bool render_page) {
    const std::map<std::string, std::string> paragraphs =
        environment_paragraphs(testing::read_file(std::string(CA32K_MAN_DIR "/") + page_name));
    std::set<std::string> told;
    for (const auto& [name, text] : paragraphs) {
        told.insert(name);
    }
    std::set<std::string> expected;
    for (const Setting& entry : kSettings) {
        if (render_page ? entry.render == RenderUse::none : !entry.ca32k) {
            continue;
        }
        const std::string name(entry.name);
        expected.insert(name);
        if (paragraphs.count(name) == 0) {
            continue;
        }
        const std::string& text = paragraphs.at(name);
        for (const std::string& word : words_of(entry.words)) {
            EXPECT_TRUE(names_word(text, word)) << page_name << ": " << name << " " << word;
        }
        if (!entry.default_value.empty()) {
            EXPECT_TRUE(names_word(text, entry.default_value) && names_word(text, "default"))
                << page_name << ": " << name << "'s default " << entry.default_value;
        }
        for (const std::string& number : numbers_in(entry.other)) {
            EXPECT_TRUE(names_word(text, number)) << page_name << ": " << name << " " << number;
        }
        if (render_page && entry.render == RenderUse::with_view) {
            EXPECT_TRUE(names_word(text, "--view")) << page_name << ": " << name;
        }
    }
    EXPECT_EQ(told, expected) << page_name;
}

TEST(ManPages, TheirEnvironmentIsTheTableOfSettings) {
    expect_environment_is_the_table("ca32k.1", false);
    expect_environment_is_the_table("ca32k-render.1", true);
}

// The pages are made with the project's version, and the changelog's last entry is of it (as
// the package's check has it too).
TEST(ManPages, NameTheProjectsVersionAsTheChangelogDoes) {
    for (const char* page : {"ca32k.1", "ca32k-render.1"}) {
        const std::string text = testing::read_file(std::string(CA32K_MAN_DIR "/") + page);
        EXPECT_NE(text.find("\"ca32k " CA32K_VERSION "\" \"User Commands\""), std::string::npos)
            << page;
    }
    const std::string changelog = testing::read_file(CA32K_SOURCE_DIR "/packaging/changelog");
    EXPECT_TRUE(changelog.starts_with("ca32k (" CA32K_VERSION ") "))
        << "packaging/changelog needs an entry for " CA32K_VERSION " at its top";
}

} // namespace
} // namespace ca32k
