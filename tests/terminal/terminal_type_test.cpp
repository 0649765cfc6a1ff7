/*
 * Table test that asks terminal_can_show_picture about each TERM value and checks both the verdict
 * and the exact reason text it leaves in the caller's string.
 */
#include "platform/terminal/terminal_type.h"

#include <gtest/gtest.h>

namespace ca32k {
namespace {

TEST(TerminalType, DumbOrUnnamedTerminalsCannotShowThePicture) {
    struct Case {
        const char* term;
        bool can;
        const char* why;
    };
    const Case cases[] = {
        {nullptr, false, "TERM is not set: the terminal cannot be told how to show the picture"},
        {"", false, "TERM is empty: the terminal cannot be told how to show the picture"},
        {"dumb", false, "TERM=dumb: the terminal cannot show the picture"},
        {"xterm-256color", true, ""},
        {"tmux-256color", true, ""},
        {"linux", true, ""},
        {"vt100", true, ""},
    };
    for (const Case& c : cases) {
        std::string why;
        // A null term cannot be streamed as text, so the failure message names that row "unset"
        // instead.
        EXPECT_EQ(terminal_can_show_picture(c.term, why), c.can) << (c.term ? c.term : "unset");
        EXPECT_EQ(why, c.why) << (c.term ? c.term : "unset");
    }
}

} // namespace
} // namespace ca32k
