// ca32k-render --help and its man page name the same options with the same values.
#include "render_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>

namespace {

using namespace ca32k::testing;

// Boils the help text and the man page down to two sets of strings such as "--mode N" or "--gray"
// and compares them. Each has its own parser, but both use the same test for a value name, a word
// of capitals only. Order, repeats and descriptions play no part in the result.
bool is_metavar(const std::string& word) {
    return !word.empty() &&
           std::all_of(word.begin(), word.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

std::string option_name(const std::string& text, std::size_t start) {
    std::size_t end = start;
    while (end < text.size() && ((text[end] >= 'a' && text[end] <= 'z') || text[end] == '-')) {
        ++end;
    }
    return text.substr(start, end - start);
}

// "--mode N", "--gray", "--grey", ... from the option lines of --help ("  --mode N   video mode
// ...", "  --gray,--grey   start in grey ...").
std::set<std::string> help_options(const std::string& help) {
    std::set<std::string> options;
    for (const std::string& line : lines_of(help)) {
        std::istringstream words(line);
        std::string first;
        std::string second;
        words >> first >> second;
        if (!line.starts_with("  -")) {
            continue;
        }
        std::istringstream names(first);
        for (std::string name; std::getline(names, name, ',');) {
            if (name.starts_with("--")) {
                options.insert(is_metavar(second) ? name + " " + second : name);
            }
        }
    }
    return options;
}

// The same from the tagged paragraphs of the man page's OPTIONS section:
// .BI \-\-mode " N", .B \-\-gray, .BR \-\-gray ", " \-\-grey, .BR \-h ", " \-\-help.
std::set<std::string> man_options(const std::string& page) {
    std::set<std::string> options;
    const std::string dashes = "\\-\\-";
    bool in_options = false;
    bool after_tp = false;
    for (const std::string& line : lines_of(page)) {
        if (line.starts_with(".SH")) {
            in_options = line == ".SH OPTIONS";
        }
        if (in_options && after_tp && line.starts_with(".B")) {
            for (std::size_t at = line.find(dashes); at != std::string::npos;
                 at = line.find(dashes, at + dashes.size())) {
                const std::string name = option_name(line, at + dashes.size());
                const std::size_t after = at + dashes.size() + name.size();
                std::string metavar;
                if (line.compare(after, 2, " \"") == 0 && line.ends_with("\"")) {
                    metavar = line.substr(after + 3, line.size() - after - 4);
                }
                options.insert("--" + name + (is_metavar(metavar) ? " " + metavar : ""));
            }
        }
        after_tp = line == ".TP";
    }
    return options;
}

TEST(ManPage, NamesTheOptionsThatHelpNames) {
    TempDir dir;
    const Finished help = run_render({"--help"}, dir.path());
    ASSERT_EQ(help.exit_code, 0);
    const std::set<std::string> from_help = help_options(help.out);
    // Two empty sets would be equal, so the help must first have yielded a good number of options.
    EXPECT_GT(from_help.size(), 20u) << help.out;
    EXPECT_EQ(from_help, man_options(read_file(CA32K_SOURCE_DIR "/docs/man/ca32k-render.1")));
}

} // namespace
