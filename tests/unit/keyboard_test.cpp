#include "platform/pc/keyboard.h"
#include "support/headless_screen.h"

#include <gtest/gtest.h>

namespace ca32k {
namespace {

class Keyboard : public ::testing::Test {
  protected:
    void SetUp() override { testing::enter_mode(1); }
    void TearDown() override { restorecrtmode(); }
};

TEST_F(Keyboard, HoldsFifteenKeystrokesAndDropsTheNext) {
    for (int i = 1; i <= kKeyboardBufferSize; ++i) {
        EXPECT_TRUE(keyboard_push(static_cast<std::uint16_t>(0x1E00 + i)));
    }
    EXPECT_FALSE(keyboard_push(0x2D78));
    for (int i = 1; i <= kKeyboardBufferSize; ++i) {
        ASSERT_NE(bioskey(1), 0);
        EXPECT_EQ(bioskey(0), 0x1E00 + i) << "first in, first out";
    }
    EXPECT_EQ(bioskey(1), 0);
}

TEST_F(Keyboard, CheckDoesNotRemove) {
    keyboard_push(0x2267);
    EXPECT_EQ(bioskey(1), 0x2267);
    EXPECT_EQ(bioskey(1), 0x2267);
    EXPECT_EQ(keyboard_waiting(), 1);
    EXPECT_EQ(bioskey(0), 0x2267);
    EXPECT_EQ(keyboard_waiting(), 0);
}

TEST_F(Keyboard, AZeroKeystrokeNeverReadsAsNone) {
    keyboard_push(0x0000);
    EXPECT_EQ(bioskey(1), -1);
    EXPECT_EQ(bioskey(0), 0);
}

TEST_F(Keyboard, TheBufferWrapsAround) {
    for (int round = 0; round < 40; ++round) {
        keyboard_push(static_cast<std::uint16_t>(round));
        keyboard_push(static_cast<std::uint16_t>(round + 100));
        EXPECT_EQ(bioskey(0), round);
        EXPECT_EQ(bioskey(0), round + 100);
    }
}

// A stop request reads as Esc at the poll, ahead of what was typed, which stays where it is; the
// next start of graphics mode withdraws it.
TEST_F(Keyboard, AStopRequestReadsAsEscUntilGraphicsModeStartsAgain) {
    keyboard_push(0x2D78);
    request_stop();
    EXPECT_EQ(bioskey(1), 0x011B);
    EXPECT_EQ(bioskey(0), 0x011B);
    EXPECT_EQ(bioskey(0), 0x011B) << "still";
    EXPECT_EQ(keyboard_waiting(), 1);
    ASSERT_TRUE(testing::enter_mode(1));
    EXPECT_FALSE(stop_requested());
    keyboard_push(0x2D78);
    EXPECT_EQ(bioskey(1), 0x2D78);
}

TEST_F(Keyboard, EveryCheckIsAKeyPoll) {
    const std::uint64_t before = key_polls();
    bioskey(1);
    bioskey(1);
    bioskey(0 + 2); // not a poll: an unknown function
    EXPECT_EQ(key_polls(), before + 2);
}

} // namespace
} // namespace ca32k
