// ca32k-render --help and its man page name the same options with the same values.
#include "render_support.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

namespace {

using namespace render_test;

// "--mode N", "--gray", ... from the option lines of --help.
std::set<std::string> help_options(const std::string& help) {
    std::set<std::string> options;
    const std::regex line(R"(^\s+(?:-h,)?(--[a-z-]+)( [A-Z]+)?(\s|$))");
    for (const std::string& text : lines_of(help)) {
        std::smatch match;
        if (std::regex_search(text, match, line)) {
            options.insert(match[1].str() + match[2].str());
        }
    }
    return options;
}

// The same from the tagged paragraphs of the man page's OPTIONS section:
// .BI \-\-mode " N", .B \-\-gray, .BR \-h ", " \-\-help.
std::set<std::string> man_options(const std::string& page) {
    std::set<std::string> options;
    const std::regex tag(R"re(^\.B[IR]? .*\\-\\-([a-z-]+)(?: " ([A-Z]+)")?)re");
    bool in_options = false;
    bool after_tp = false;
    for (const std::string& text : lines_of(page)) {
        if (text.starts_with(".SH")) {
            in_options = text == ".SH OPTIONS";
        }
        std::smatch match;
        if (in_options && after_tp && std::regex_search(text, match, tag)) {
            options.insert("--" + match[1].str() + (match[2].matched ? " " + match[2].str() : ""));
        }
        after_tp = text == ".TP";
    }
    return options;
}

TEST(ManPage, NamesTheOptionsThatHelpNames) {
    TempDir dir;
    const Finished help = run_render({"--help"}, dir.path());
    ASSERT_EQ(help.exit_code, 0);
    const std::set<std::string> from_help = help_options(help.out);
    EXPECT_GT(from_help.size(), 20u) << help.out;
    EXPECT_EQ(from_help, man_options(read_file(CA32K_SOURCE_DIR "/docs/man/ca32k-render.1")));
}

} // namespace
