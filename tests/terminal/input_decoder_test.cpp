// The terminal input decoder: byte strings and the keystrokes they give, each checked whole,
// one byte at a time and split in two at every point.
#include "platform/terminal/input_decoder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace ca32k {
namespace {

using Events = std::vector<TerminalEvent>;

// The high byte is the PC scan code and the low byte the character: "a" is 0x1E61, scan code 0x1E
// with 0x61. Keys that give no character have a zero low byte, such as cursor up, 0x4800, or
// Alt+a, 0x1E00. Characters decoded from UTF-8 are expected with a zero high byte instead, so e
// acute is 0x0082, its code page 437 code alone.
TerminalEvent key(std::uint16_t keystroke) {
    return {TerminalEventKind::keystroke, keystroke};
}
// Events that are not keystrokes carry 0 in the keystroke field. Comparisons take in the whole
// event, so a stray keystroke value there would fail a case.
const TerminalEvent kPause{TerminalEventKind::pause, 0};
const TerminalEvent kScreenshot{TerminalEventKind::screenshot, 0};
const TerminalEvent kRecipe{TerminalEventKind::recipe, 0};
const TerminalEvent kKittyReply{TerminalEventKind::kitty_keyboard_reply, 0};
const TerminalEvent kAttributesReply{TerminalEventKind::device_attributes_reply, 0};
// The 1 stands for a parameter that is exactly 4 somewhere in the list: "?63;1;2;4;6..." gives it,
// while "?62;14;44" must compare equal to kAttributesReply, so a search for the digit 4 would not
// do.
const TerminalEvent kSixelAttributesReply{TerminalEventKind::device_attributes_reply, 0, 1};
// The first number tells success from failure: 1 for the message "OK", 0 for one such as
// "EINVAL:bad". Both are answers and both give an event; a message too long to keep, as in the
// 80-character case, gives none.
const TerminalEvent kKittyGraphicsOk{TerminalEventKind::kitty_graphics_reply, 0, 1};
const TerminalEvent kKittyGraphicsError{TerminalEventKind::kitty_graphics_reply, 0, 0};

// The numbers go in the order in which the sequence has them, so "\x1b[6;17;8t" is
// reply(cell_size_reply, 17, 8). A reply with a single number, as for colour registers, leaves the
// second at 0.
TerminalEvent reply(TerminalEventKind kind, unsigned first, unsigned second = 0) {
    return {kind, 0, first, second};
}

struct Case {
    const char* name;
    // A std::string, not a C string, because the bytes may hold a NUL: Ctrl+@ is written
    // std::string(1, '\0'), where a plain literal would end before its first byte.
    std::string bytes;
    // The complete list in order. An empty one means that the bytes give nothing, either because
    // they are dropped or because the decoder still holds them when the case ends.
    Events expected;
    // It makes the difference between two cases with the same byte: 0x1B alone gives nothing while
    // more may follow, and 0x011B once the wait is over.
    bool wait_runs_out = false; // expire() after the bytes
};

// Feeds the reads in turn to one new decoder, so an unfinished sequence carries over from read to
// read but never from one case to the next. The events of all reads collect in one list, which is
// why the result can be compared without regard to where the reads were cut.
Events decode(const std::vector<std::string>& reads, bool wait_runs_out) {
    InputDecoder decoder;
    Events events;
    for (const std::string& read : reads) {
        // The length goes along with the pointer, so NUL bytes count as input. A read may also be
        // empty: the random test splits at 0 and at the end.
        decoder.feed(reinterpret_cast<const std::uint8_t*>(read.data()), read.size(), events);
    }
    // Once, after the last read, and not between reads. A cut between two reads therefore does not
    // count as a pause, and an Esc at the end of one read must still join the "[A" that starts the
    // next.
    if (wait_runs_out) {
        decoder.expire(events);
    }
    return events;
}

std::string show(const Events& events) {
    std::string text;
    for (const TerminalEvent& event : events) {
        // Long enough for the widest item: with 32-bit numbers and a 16-bit keystroke it is a
        // space, 11 characters of kind, 4 hex digits, two numbers of 10 digits and three colons,
        // 39 in all, and the closing NUL. Widen it if a field is added, or snprintf cuts the text.
        char item[48];
        // After the kind's number come the keystroke in hex and the two numbers in decimal, so a
        // cell size of 17 by 8 ends in ":0000:17:8".
        std::snprintf(item, sizeof item, " %d:%04X:%u:%u", static_cast<int>(event.kind),
                      event.keystroke, event.first, event.second);
        text += item;
    }
    // Each item starts with a space, and so does "(none)", because the text is put straight after
    // "got" and ", want" in the failure message.
    return text.empty() ? " (none)" : text;
}

// When adding a row, mind that a hex escape in a literal takes in all hex digits after it: "\x1b"
// followed by a, b, 1 or the like must be written as two literals, as for alt+a, or the compiler
// reads one oversized number. "\x1bG" needs no break, since G is no hex digit.
const std::vector<Case>& cases() {
    // The modifier parameter is 1 plus a sum of Shift 1, Alt 2 and Ctrl 4: ";5" is Ctrl alone, and
    // ";6" in "\x1b[97;6u" is Shift and Ctrl. A number after a colon is the kitty event type,
    // where 1 is a press, 2 a repeat and 3 a release, so "99;5:2u" gives Ctrl+C again and
    // "99;5:3u" nothing.
    static const std::vector<Case> table = {
        // Characters with their US-layout scan codes.
        {"a", "a", {key(0x1E61)}},
        {"A", "A", {key(0x1E41)}},
        {"g", "g", {key(0x2267)}},
        {"G", "G", {key(0x2247)}},
        {"digits", "10", {key(0x0231), key(0x0B30)}},
        {"tilde", "~", {key(0x297E)}},
        {"space", " ", {key(0x3920)}},
        {"several",
         "ab\x1b[Acd",
         {key(0x1E61), key(0x3062), key(0x4800), key(0x2E63), key(0x2064)}},
        // Control characters: the keys of their own, and Ctrl+letter as the PC gives it.
        {"enter", "\r", {key(0x1C0D)}},
        {"tab", "\t", {key(0x0F09)}},
        {"backspace DEL", "\x7f", {key(0x0E08)}},
        {"backspace BS", "\b", {key(0x0E08)}},
        {"ctrl+c", "\x03", {key(0x2E03)}},
        {"ctrl+a", "\x01", {key(0x1E01)}},
        {"ctrl+z", "\x1a", {key(0x2C1A)}},
        {"ctrl+j", "\n", {key(0x240A)}},
        {"ctrl+@", std::string(1, '\0'), {key(0x0300)}},
        {"ctrl+backslash", "\x1c", {key(0x2B1C)}},
        {"ctrl+]", "\x1d", {key(0x1B1D)}},
        {"ctrl+^", "\x1e", {key(0x071E)}},
        {"ctrl+_", "\x1f", {key(0x0C1F)}},
        // UTF-8 to code page 437; what it lacks, and broken UTF-8, is dropped.
        {"e acute", "\xc3\xa9", {key(0x0082)}},
        {"u umlaut", "\xc3\xbc", {key(0x0081)}},
        {"pound", "\xc2\xa3", {key(0x009C)}},
        {"light shade", "\xe2\x96\x91", {key(0x00B0)}},
        {"euro has no code", "\xe2\x82\xac", {}},
        {"emoji has no code", "\xf0\x9f\x98\x80", {}},
        {"cut short",
         "\xc3"
         "a",
         {key(0x1E61)}},
        {"stray continuation", "\xa9g", {key(0x2267)}},
        {"overlong", "\xc0\xaf\xe0\x80\x80", {}},
        {"surrogate", "\xed\xa0\x80", {}},
        {"beyond unicode", "\xf4\x90\x80\x80", {}},
        {"invalid lead", "\xff", {}},
        {"cut short at the end", "\xe2\x96", {}, true},
        // Esc: alone only once the wait runs out; with a character it is Alt.
        {"lone esc waits", "\x1b", {}},
        {"lone esc", "\x1b", {key(0x011B)}, true},
        {"two esc", "\x1b\x1b", {key(0x011B), key(0x011B)}, true},
        {"three esc", "\x1b\x1b\x1b", {key(0x011B), key(0x011B), key(0x011B)}, true},
        {"esc then alt+x", "\x1b\x1bx", {key(0x011B), key(0x2D00)}},
        {"alt+a",
         "\x1b"
         "a",
         {key(0x1E00)}},
        {"alt+G", "\x1bG", {key(0x2200)}},
        {"alt+1",
         "\x1b"
         "1",
         {key(0x7800)}},
        {"alt+0",
         "\x1b"
         "0",
         {key(0x8100)}},
        {"alt+minus", "\x1b-", {key(0x8200)}},
        {"alt+enter dropped", "\x1b\r", {}},
        {"alt+backspace dropped", "\x1b\x7f", {}},
        {"alt+e acute dropped", "\x1b\xc3\xa9", {}},
        {"alt+shift+o", "\x1bO", {key(0x1800)}, true},
        {"esc [ then nothing", "\x1b[", {}, true},
        {"unfinished sequence", "\x1b[1;", {}, true},
        // Cursor block, CSI and SS3 forms.
        {"up", "\x1b[A", {key(0x4800)}},
        {"down", "\x1b[B", {key(0x5000)}},
        {"right", "\x1b[C", {key(0x4D00)}},
        {"left", "\x1b[D", {key(0x4B00)}},
        {"ss3 up", "\x1bOA", {key(0x4800)}},
        {"ss3 left", "\x1bOD", {key(0x4B00)}},
        {"home", "\x1b[H", {key(0x4700)}},
        {"end", "\x1b[F", {key(0x4F00)}},
        {"ss3 home", "\x1bOH", {key(0x4700)}},
        {"ss3 end", "\x1bOF", {key(0x4F00)}},
        {"vt home", "\x1b[1~", {key(0x4700)}},
        {"vt end", "\x1b[4~", {key(0x4F00)}},
        {"rxvt home", "\x1b[7~", {key(0x4700)}},
        {"rxvt end", "\x1b[8~", {key(0x4F00)}},
        {"insert", "\x1b[2~", {key(0x5200)}},
        {"delete", "\x1b[3~", {key(0x5300)}},
        {"page up", "\x1b[5~", {key(0x4900)}},
        {"page down", "\x1b[6~", {key(0x5100)}},
        // With modifiers: ;2 Shift, ;3 Alt, ;5 Ctrl.
        {"ctrl+left", "\x1b[1;5D", {key(0x7300)}},
        {"ctrl+right", "\x1b[1;5C", {key(0x7400)}},
        {"ctrl+home", "\x1b[1;5H", {key(0x7700)}},
        {"ctrl+end", "\x1b[1;5F", {key(0x7500)}},
        {"ctrl+page up", "\x1b[5;5~", {key(0x8400)}},
        {"ctrl+page down", "\x1b[6;5~", {key(0x7600)}},
        {"shift+up as up", "\x1b[1;2A", {key(0x4800)}},
        {"ctrl+up dropped", "\x1b[1;5A", {}},
        {"alt+up dropped", "\x1b[1;3A", {}},
        {"ctrl+delete dropped", "\x1b[3;5~", {}},
        {"older modifier form", "\x1b[5D", {key(0x7300)}},
        {"rxvt alt+up dropped", "\x1b\x1b[A", {}},
        {"rxvt shift+insert", "\x1b[2$", {key(0x5200)}},
        {"rxvt ctrl+page up", "\x1b[5^", {key(0x8400)}},
        {"rxvt shift+up", "\x1b[a", {key(0x4800)}},
        {"rxvt ctrl+left", "\x1bOd", {key(0x7300)}},
        {"shift+tab", "\x1b[Z", {key(0x0F00)}},
        // Function keys.
        {"f1", "\x1bOP", {key(0x3B00)}},
        {"f2", "\x1bOQ", {key(0x3C00)}},
        {"f3", "\x1bOR", {key(0x3D00)}},
        {"f4", "\x1bOS", {key(0x3E00)}},
        {"f5", "\x1b[15~", {key(0x3F00)}},
        {"f6", "\x1b[17~", {key(0x4000)}},
        {"f7", "\x1b[18~", {key(0x4100)}},
        {"f8", "\x1b[19~", {key(0x4200)}},
        {"f9 asks for the command that recreates the screen", "\x1b[20~", {kRecipe}},
        {"ctrl+f9 too", "\x1b[20;5~", {kRecipe}},
        {"f10", "\x1b[21~", {key(0x4400)}},
        {"vt f1", "\x1b[11~", {key(0x3B00)}},
        {"linux f1", "\x1b[[A", {key(0x3B00)}},
        {"linux f5", "\x1b[[E", {key(0x3F00)}},
        {"shift+f1", "\x1b[1;2P", {key(0x5400)}},
        {"ctrl+f1", "\x1b[1;5P", {key(0x5E00)}},
        {"alt+f1", "\x1b[1;3P", {key(0x6800)}},
        {"shift+f5", "\x1b[15;2~", {key(0x5800)}},
        {"ctrl+f10", "\x1b[21;5~", {key(0x6700)}},
        {"alt+f10", "\x1b[21;3~", {key(0x7100)}},
        {"ss3 ctrl+f1", "\x1bO5P", {key(0x5E00)}},
        {"f11 never reaches the keyboard", "\x1b[23~", {}},
        {"f12 saves the screen", "\x1b[24~", {kScreenshot}},
        {"shift+f12 too", "\x1b[24;2~", {kScreenshot}},
        {"kitty f12", "\x1b[24;1:1~", {kScreenshot}},
        // Keypad in application mode.
        {"keypad enter", "\x1bOM", {key(0x1C0D)}},
        {"keypad 1", "\x1bOq", {key(0x4F31)}},
        {"keypad minus", "\x1bOm", {key(0x4A2D)}},
        // The kitty keyboard protocol and xterm's modifyOtherKeys.
        {"kitty esc", "\x1b[27u", {key(0x011B)}},
        {"kitty ctrl+c", "\x1b[99;5u", {key(0x2E03)}},
        {"kitty alt+g", "\x1b[103;3u", {key(0x2200)}},
        {"kitty ctrl+shift+a", "\x1b[97;6u", {key(0x1E01)}},
        {"kitty enter", "\x1b[13u", {key(0x1C0D)}},
        {"kitty ctrl+enter", "\x1b[13;5u", {key(0x1C0A)}},
        {"kitty ctrl+backspace", "\x1b[127;5u", {key(0x0E7F)}},
        {"kitty alt+esc dropped", "\x1b[27;3u", {}},
        {"kitty release dropped", "\x1b[99;5:3u", {}},
        {"kitty repeat", "\x1b[99;5:2u", {key(0x2E03)}},
        {"kitty ctrl+left with event", "\x1b[1;5:1D", {key(0x7300)}},
        {"kitty pause", "\x1b[57362u", {kPause}},
        {"kitty caps lock dropped", "\x1b[57358u", {}},
        {"kitty ctrl+2", "\x1b[50;5u", {key(0x0300)}},
        {"kitty ctrl+comma dropped", "\x1b[44;5u", {}},
        {"modify other keys ctrl+c", "\x1b[27;5;99~", {key(0x2E03)}},
        // The terminal's answers to the device's queries.
        {"kitty reply", "\x1b[?1u", {kKittyReply}},
        {"kitty reply, flags 0", "\x1b[?0u", {kKittyReply}},
        {"device attributes", "\x1b[?1;2c", {kAttributesReply}},
        {"device attributes vt220", "\x1b[?62;22c", {kAttributesReply}},
        // The answers to the graphics queries.
        {"device attributes with sixel",
         "\x1b[?63;1;2;4;6;9;15;16;22;28c",
         {kSixelAttributesReply}},
        {"device attributes with 14, not 4", "\x1b[?62;14;44c", {kAttributesReply}},
        {"kitty graphics OK", "\x1b_Gi=31;OK\x1b\\", {kKittyGraphicsOk}},
        {"kitty graphics error", "\x1b_Gi=31;EINVAL:bad\x1b\\", {kKittyGraphicsError}},
        {"kitty graphics, long message",
         "\x1b_Gi=31;ENOTSUPPORTED:" + std::string(80, 'x') + "\x1b\\a",
         {key(0x1E61)}},
        {"another application command", "\x1b_Xyz\x1b\\", {}},
        {"application command cut by a control character", "\x1b_Gi=31\x03", {key(0x2E03)}},
        {"application command cut by a sequence", "\x1b_Gi=31\x1b[A", {key(0x4800)}},
        {"application command unfinished", "\x1b_Gi=31;O", {}, true},
        {"cell size", "\x1b[6;17;8t", {reply(TerminalEventKind::cell_size_reply, 17, 8)}},
        {"text area size",
         "\x1b[4;391;640t",
         {reply(TerminalEventKind::text_area_size_reply, 391, 640)}},
        {"other window report", "\x1b[8;24;80t", {}},
        {"colour registers",
         "\x1b[?1;0;1024S",
         {reply(TerminalEventKind::colour_registers_reply, 1024)}},
        {"colour registers unknown", "\x1b[?1;3;0S", {}},
        {"secondary attributes dropped", "\x1b[>1;10;0c", {}},
        // The Esc key pressed just before an answer came: both.
        {"esc, then device attributes", "\x1b\x1b[?62;22c", {key(0x011B), kAttributesReply}},
        {"esc, then the kitty reply", "\x1b\x1b[?1u", {key(0x011B), kKittyReply}},
        {"esc, then a cell size",
         "\x1b\x1b[6;17;8t",
         {key(0x011B), reply(TerminalEventKind::cell_size_reply, 17, 8)}},
        {"esc, then kitty graphics OK", "\x1b\x1b_Gi=31;OK\x1b\\", {key(0x011B), kKittyGraphicsOk}},
        // Unknown sequences are dropped whole, never read as Esc plus characters.
        {"unknown csi", "\x1b[99X", {}},
        {"unknown csi then g", "\x1b[1;5Xg", {key(0x2267)}},
        {"bracketed paste mark", "\x1b[200~", {}},
        {"unknown ss3", "\x1bOz", {}},
        {"keypad begin", "\x1b[E", {}},
        {"focus in", "\x1b[I", {}},
        {"mouse", "\x1b[<0;3;4M", {}},
        {"intermediate byte", "\x1b[1 q", {}},
        {"long sequence", "\x1b[" + std::string(100, '1') + "Ag", {key(0x2267)}},
        {"control character ends a sequence", "\x1b[1\x03", {key(0x2E03)}},
        {"esc ends a sequence", "\x1b[1\x1b[A", {key(0x4800)}},
        {"utf-8 ends a sequence", "\x1b[1\xc3\xa9", {key(0x0082)}},
        {"linux with parameters dropped", "\x1b[[1Ag", {key(0x2267)}},
    };
    return table;
}

// A row of n bytes is decoded n + 1 times: whole, byte by byte, and at n - 1 split points. Its
// expected list must hold for all of them.
TEST(InputDecoder, TableWholeByteByByteAndSplitAnywhere) {
    for (const Case& c : cases()) {
        // The checks below do not stop the loop when they fail, so the name is what ties a failure
        // to its row.
        SCOPED_TRACE(c.name);
        const Events whole = decode({c.bytes}, c.wait_runs_out);
        EXPECT_EQ(whole, c.expected) << "got" << show(whole) << ", want" << show(c.expected);
        std::vector<std::string> bytes;
        for (char byte : c.bytes) {
            // The count-and-character constructor keeps a NUL as a read of one byte.
            bytes.emplace_back(1, byte);
        }
        EXPECT_EQ(decode(bytes, c.wait_runs_out), c.expected) << "byte by byte";
        // Both parts hold at least one byte; for "\x1b[A" the splits are 1 and 2, and a one-byte
        // row has none.
        for (std::size_t split = 1; split < c.bytes.size(); ++split) {
            EXPECT_EQ(decode({c.bytes.substr(0, split), c.bytes.substr(split)}, c.wait_runs_out),
                      c.expected)
                << "split at " << split;
        }
    }
}

// Follows holding() through a sequence that arrives in pieces and through one whose wait runs out
// halfway.
TEST(InputDecoder, HoldsOnlyWhatIsUnfinished) {
    InputDecoder decoder;
    Events events;
    const auto feed = [&](const std::string& bytes) {
        decoder.feed(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), events);
    };
    EXPECT_FALSE(decoder.holding());
    // An Esc may be the key itself, the start of Alt with a character, or the start of a sequence,
    // so it is kept until more bytes or expire() settle it.
    feed("\x1b");
    EXPECT_TRUE(decoder.holding());
    feed("[1;5");
    EXPECT_TRUE(decoder.holding());
    feed("D");
    EXPECT_FALSE(decoder.holding());
    // The three feeds together are "\x1b[1;5D", Ctrl+Left. The list holds every event so far, so
    // this also shows that the first two feeds gave none.
    EXPECT_EQ(events, Events{key(0x7300)});

    // feed() and expire() add to the list and do not empty it, so the earlier Ctrl+Left has to go
    // before the next checks.
    events.clear();
    decoder.expire(events); // nothing held: nothing happens
    EXPECT_TRUE(events.empty());

    feed("\x1b");
    // Gives the held Esc as a key, 0x011B, and leaves nothing held, so the bytes that follow start
    // afresh.
    decoder.expire(events);
    EXPECT_FALSE(decoder.holding());
    feed("[A"); // the rest of a sequence that came too late is read as what it is
    // The late "[" and "A" are plain characters, 0x1A5B and 0x1E41, not cursor up, 0x4800. The
    // outer parentheses keep the macro from splitting its argument at the commas inside the
    // braces.
    EXPECT_EQ(events, (Events{key(0x011B), key(0x1A5B), key(0x1E41)}));
}

// Any bytes, any split: never more events than bytes, and the split never matters.
TEST(InputDecoder, RandomBytesGiveNoMoreEventsThanBytesWhateverTheSplit) {
    // A fixed seed: the standard lays down this generator's numbers, so each run tries the same
    // 200 inputs and a failure comes back.
    std::mt19937 random(12345);
    // Mostly bytes that start, continue or end sequences, with pieces of UTF-8: a complete e
    // acute, and two bytes that still lack a third. Evenly spread bytes would seldom form a
    // sequence at all.
    const std::string alphabet =
        "\x1b[O;:~u?0123456789ABCDHFPQRSZabcdjqM$^@\x03\r\x7f\xc3\xa9\xe2\x96";
    for (int round = 0; round < 200; ++round) {
        std::string bytes;
        const int length = 1 + static_cast<int>(random() % 64);
        for (int i = 0; i < length; ++i) {
            // About one byte in four is any value from 0 to 255, and the others come from the
            // alphabet.
            bytes += random() % 4 == 0 ? static_cast<char>(random() % 256)
                                       : alphabet[random() % alphabet.size()];
        }
        // The wait runs out at the end, so bytes still held are settled too and take part in both
        // checks.
        const Events whole = decode({bytes}, true);
        // The limit can be reached: three Esc bytes give three keys.
        EXPECT_LE(whole.size(), bytes.size());
        // From 0 up to and including the length, so one part may be empty, which must change
        // nothing.
        const std::size_t split = random() % (bytes.size() + 1);
        // Random input has no expected list, so the undivided decoding serves as the reference.
        EXPECT_EQ(decode({bytes.substr(0, split), bytes.substr(split)}, true), whole);
    }
}

} // namespace
} // namespace ca32k
