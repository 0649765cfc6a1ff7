/*
 * Turns the bytes a terminal sends into keystrokes, commands and replies, one byte at a time. All
 * progress is kept in the decoder's members, so a sequence may be split anywhere between two calls
 * of feed(). process() hands each byte to the handler of the current state; the handlers collect a
 * control sequence, a command string or a UTF-8 character, and at its last byte a finishing step
 * parses it and appends the events. A byte that cannot continue what is held ends it and is taken
 * again from the start. Since a lone Esc looks like the beginning of a sequence, expire() settles
 * what is held when nothing more follows.
 */
#include "platform/terminal/input_decoder.h"

#include "platform/kit/keycodes.h"
#include "platform/terminal/terminal_keys.h"

#include <optional>
#include <string_view>

namespace ca32k {

namespace {

constexpr std::uint8_t kEscByte = 0x1B;
constexpr char32_t kKittyPause = 57362;
constexpr unsigned kKittyRelease = 3;
constexpr unsigned kLargestParameter = 0xFFFFFF; // parameters saturate here

void push_keystroke(std::optional<std::uint16_t> keystroke, std::vector<TerminalEvent>& events) {
    if (keystroke) {
        events.push_back({TerminalEventKind::keystroke, *keystroke});
    }
}

// F12 and F9 become events of their own whatever the modifiers, so they never reach the keystroke
// mapping. Each path that recognises a named key goes through here, so both work in every form a
// terminal sends them.
void push_named_key(NamedKey key, KeyModifiers modifiers, std::vector<TerminalEvent>& events) {
    if (key == NamedKey::f12) {
        events.push_back({TerminalEventKind::screenshot, 0});
        return;
    }
    if (key == NamedKey::f9) {
        events.push_back({TerminalEventKind::recipe, 0});
        return;
    }
    push_keystroke(named_key_keystroke(key, modifiers), events);
}

// Counts on f1 to f12 being consecutive in NamedKey. The callers pass only 1 to 12; the number is
// not checked here.
NamedKey function_key(int number) { // 1 for F1
    return static_cast<NamedKey>(static_cast<int>(NamedKey::f1) + number - 1);
}

// A single byte as a key: control characters as the Ctrl combinations (or the keys of their
// own) that type them.
std::optional<std::uint16_t> byte_keystroke(std::uint8_t byte, bool alt) {
    KeyModifiers modifiers{false, alt, false};
    char32_t character = byte;
    switch (byte) {
    case 0x00:
        character = '2'; // Ctrl+@, Ctrl+2 and, in most terminals, Ctrl+Space
        modifiers.ctrl = true;
        break;
    case '\b':
    case '\t':
    case '\r':
    case kEscByte:
    case 0x7F:
        break;
    case 0x1C:
    case 0x1D:
    case 0x1E:
    case 0x1F:
        character = U"\\]^_"[byte - 0x1C];
        modifiers.ctrl = true;
        break;
    default:
        if (byte < 0x20) {
            // 0x01 becomes 'a' and 0x1A 'z'. A line feed, 0x0A, is therefore Ctrl+J and not Enter.
            character = 'a' + byte - 1;
            modifiers.ctrl = true;
        }
        break;
    }
    return character_key_keystroke(character, modifiers);
}

// The parameters of a control sequence: numbers separated by ';', each with sub-parameters
// separated by ':'. Empty ones are 0.
struct Parameters {
    static constexpr int kCount = 4;
    static constexpr int kParts = 3;
    unsigned value[kCount][kParts] = {};
    int count = 0;
    char prefix = 0; // a private marker: < = > ?
    bool valid = true;

    // The first part of a parameter, with the fallback for one that is missing, empty or 0: these
    // three are not told apart.
    unsigned first(int index, unsigned fallback) const {
        return index < count && value[index][0] != 0 ? value[index][0] : fallback;
    }
};

// Splits the collected bytes without the final one. "1;5:3" gives a count of 2, with value[0][0] =
// 1, value[1][0] = 5 and value[1][1] = 3. No bytes, or a marker alone, give a count of 0, which
// finish_csi and finish_ss3 use to recognise the plain forms of keys.
Parameters parse_parameters(const std::uint8_t* bytes, std::size_t length) {
    Parameters p;
    std::size_t i = 0;
    if (length > 0 && bytes[0] >= '<' && bytes[0] <= '?') {
        p.prefix = static_cast<char>(bytes[0]);
        i = 1;
    }
    if (i == length) {
        return p;
    }
    int part = 0;
    p.count = 1;
    for (; i < length; ++i) {
        const std::uint8_t byte = bytes[i];
        if (byte >= '0' && byte <= '9') {
            // The count and the part go on rising past the array, so this test keeps surplus
            // numbers from being written anywhere. They are skipped, and the count is cut back
            // after the loop so that readers can use it as a bound.
            if (p.count <= Parameters::kCount && part < Parameters::kParts) {
                unsigned& v = p.value[p.count - 1][part];
                v = v * 10 + (byte - '0');
                // Held down after every digit, so the next multiplication by ten cannot overflow
                // however many digits come.
                if (v > kLargestParameter) {
                    v = kLargestParameter;
                }
            }
        } else if (byte == ';') {
            ++p.count;
            part = 0;
        } else if (byte == ':') {
            ++part;
        } else {
            p.valid = false; // an intermediate byte or a misplaced marker: no key sends those
        }
    }
    if (p.count > Parameters::kCount) {
        p.count = Parameters::kCount;
    }
    return p;
}

// The numbers have gaps at 16 and 22, hence the three different offsets: 15 is F5, 17 is F6 (17 -
// 11), 21 is F10 and 23 is F11 (23 - 12).
std::optional<NamedKey> tilde_key(unsigned number) {
    switch (number) {
    case 1:
    case 7:
        return NamedKey::home;
    case 2:
        return NamedKey::insert;
    case 3:
        return NamedKey::del;
    case 4:
    case 8:
        return NamedKey::end;
    case 5:
        return NamedKey::page_up;
    case 6:
        return NamedKey::page_down;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
        return function_key(static_cast<int>(number) - 10);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
        return function_key(static_cast<int>(number) - 11);
    case 23:
    case 24:
        return function_key(static_cast<int>(number) - 12);
    default:
        return std::nullopt;
    }
}

// The keys whose sequences end in a letter, in their CSI and SS3 forms.
std::optional<NamedKey> letter_key(std::uint8_t final_byte) {
    switch (final_byte) {
    case 'A':
        return NamedKey::up;
    case 'B':
        return NamedKey::down;
    case 'C':
        return NamedKey::right;
    case 'D':
        return NamedKey::left;
    case 'H':
        return NamedKey::home;
    case 'F':
        return NamedKey::end;
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
        return function_key(final_byte - 'P' + 1);
    default:
        return std::nullopt;
    }
}

// rxvt: Shift+arrow as CSI a-d, Ctrl+arrow as SS3 a-d.
std::optional<NamedKey> rxvt_arrow(std::uint8_t final_byte) {
    switch (final_byte) {
    case 'a':
        return NamedKey::up;
    case 'b':
        return NamedKey::down;
    case 'c':
        return NamedKey::right;
    case 'd':
        return NamedKey::left;
    default:
        return std::nullopt;
    }
}

// The numeric keypad in application mode (SS3 j-y, M, X).
std::optional<std::uint16_t> keypad_keystroke(std::uint8_t final_byte) {
    switch (final_byte) {
    case 'M':
        return 0x1C0D;
    case 'j':
        return 0x372A;
    case 'k':
        return 0x4E2B;
    case 'm':
        return 0x4A2D;
    case 'n':
        return 0x532E;
    case 'o':
        return 0x352F;
    case 'p':
        return 0x5230;
    case 'q':
        return 0x4F31;
    case 'r':
        return 0x5032;
    case 's':
        return 0x5133;
    case 't':
        return 0x4B34;
    case 'u':
        return 0x4C35;
    case 'v':
        return 0x4D36;
    case 'w':
        return 0x4737;
    case 'x':
        return 0x4838;
    case 'y':
        return 0x4939;
    case 'l':
        return character_key_keystroke(',', {});
    case 'X':
        return character_key_keystroke('=', {});
    default:
        return std::nullopt;
    }
}

} // namespace

void InputDecoder::feed(const std::uint8_t* bytes, std::size_t size,
                        std::vector<TerminalEvent>& events) {
    for (std::size_t i = 0; i < size; ++i) {
        process(bytes[i], events);
    }
}

// Handlers call this again for a byte that broke off what they held. They must call reset() first,
// or the byte would come back to the same handler without end.
void InputDecoder::process(std::uint8_t byte, std::vector<TerminalEvent>& events) {
    switch (state_) {
    case State::ground:
        ground_byte(byte, events);
        break;
    case State::escape:
    case State::escape_escape:
        escape_byte(byte, events);
        break;
    case State::csi:
    case State::linux_function:
    case State::ss3:
        sequence_byte(byte, events);
        break;
    case State::utf8:
        utf8_byte(byte, events);
        break;
    case State::apc:
    case State::apc_escape:
        apc_byte(byte, events);
        break;
    }
}

void InputDecoder::ground_byte(std::uint8_t byte, std::vector<TerminalEvent>& events) {
    // Alt is cleared here, at the start of the next input, and not when a sequence ends, because
    // the finishing steps still read it after reset().
    alt_ = false;
    if (byte == kEscByte) {
        state_ = State::escape;
    } else if (byte < 0x80) {
        push_keystroke(byte_keystroke(byte, false), events);
    } else {
        start_utf8(byte);
    }
}

// Decides what the byte after one or two held Esc bytes means. Two of them before '[' or 'O' are
// Alt with the key of that sequence: Esc Esc [ A is Alt+Up. Before anything else the first was a
// key press by itself, so Esc Esc x gives Esc and then Alt+X.
void InputDecoder::escape_byte(std::uint8_t byte, std::vector<TerminalEvent>& events) {
    const bool doubled = state_ == State::escape_escape;
    if (byte == '[' || byte == 'O') {
        alt_ = doubled;
        start_sequence(byte == '[' ? State::csi : State::ss3);
        return;
    }
    if (byte == '_' && !doubled) { // Alt+_ types nothing on the PC; this is a reply
        start_sequence(State::apc);
        return;
    }
    if (doubled) {
        push_keystroke(keys::kEsc, events); // the first of the two was the Esc key
        if (byte == kEscByte) {
            return; // still two held
        }
        // With one Esc left, the byte is judged again as if only that one had come. The call goes
        // no deeper than this, since the state is no longer escape_escape.
        state_ = State::escape;
        escape_byte(byte, events);
        return;
    }
    if (byte == kEscByte) {
        state_ = State::escape_escape;
        return;
    }
    reset();
    if (byte < 0x80) {
        push_keystroke(byte_keystroke(byte, true), events);
    } else {
        start_utf8(byte);
        // Remembered until the last byte of the character, where utf8_byte reads it. If the byte
        // was no lead byte, the flag does no harm: ground_byte clears it at the next one.
        alt_ = true;
    }
}

// Leaves alt_ alone: escape_byte has set it for a CSI or SS3 sequence by now. Old bytes stay in
// the buffer, but only sequence_length_ of them count.
void InputDecoder::start_sequence(State state) {
    state_ = state;
    sequence_length_ = 0;
    sequence_too_long_ = false;
}

void InputDecoder::sequence_byte(std::uint8_t byte, std::vector<TerminalEvent>& events) {
    // '$' is within the range of parameter and intermediate bytes too, but rxvt ends Shift
    // combinations with it. So the test for a final byte has to come before the one for a
    // parameter byte.
    const bool final_byte = (byte >= 0x40 && byte <= 0x7E) || (state_ == State::csi && byte == '$');
    const bool parameter_byte =
        state_ == State::csi ? (byte >= 0x20 && byte <= 0x3F) : (byte >= 0x30 && byte <= 0x3F);
    // The Linux console sends F1 to F5 as CSI [ A to CSI [ E. This must be tested first, as '[' is
    // itself in the range of final bytes and would end the sequence.
    if (state_ == State::csi && sequence_length_ == 0 && byte == '[') {
        state_ = State::linux_function;
        return;
    }
    if (state_ == State::linux_function) {
        if (final_byte) {
            if (byte >= 'A' && byte <= 'E' && sequence_length_ == 0) {
                push_named_key(function_key(byte - 'A' + 1), {false, alt_, false}, events);
            }
            reset();
            return;
        }
        if (parameter_byte) {
            sequence_length_ = 1; // not a key any more; swallowed up to its final byte
            return;
        }
    } else if (final_byte) {
        // The state is saved because reset() changes it. The lines after it still read
        // sequence_too_long_, and the finishing steps sequence_, sequence_length_ and alt_, so
        // reset() must leave these as they are.
        const State state = state_;
        reset();
        if (!sequence_too_long_) {
            if (state == State::csi) {
                finish_csi(byte, events);
            } else {
                finish_ss3(byte, events);
            }
        }
        return;
    } else if (parameter_byte) {
        if (sequence_length_ < kLongestSequence) {
            sequence_[sequence_length_++] = byte;
        } else {
            // An overlong sequence is still followed to its final byte and then dropped whole;
            // leaving it here would type the rest of it as keys.
            sequence_too_long_ = true;
        }
        return;
    }
    // A control character or a byte beyond ASCII cannot be inside a sequence: what came so far
    // is dropped, and the byte starts afresh.
    reset();
    process(byte, events);
}

// The string of an application program command goes up to the string terminator, Esc \. A
// control character cuts it short: it is dropped and the character taken afresh.
void InputDecoder::apc_byte(std::uint8_t byte, std::vector<TerminalEvent>& events) {
    if (state_ == State::apc_escape) {
        reset();
        if (byte == '\\') {
            if (!sequence_too_long_) {
                finish_apc(events);
            }
            return;
        }
        // The command string is given up, but its Esc still counts: Esc [ A in the middle of a
        // string is read as the Up key.
        state_ = State::escape; // an Esc that starts something else
        escape_byte(byte, events);
        return;
    }
    if (byte == kEscByte) {
        state_ = State::apc_escape;
        return;
    }
    if (byte < 0x20) {
        reset();
        process(byte, events);
        return;
    }
    if (sequence_length_ < kLongestSequence) {
        sequence_[sequence_length_++] = byte;
    } else {
        sequence_too_long_ = true;
    }
}

// A kitty graphics reply: G, the keys of the command, ';' and the message.
void InputDecoder::finish_apc(std::vector<TerminalEvent>& events) {
    const std::string_view text(reinterpret_cast<const char*>(sequence_.data()), sequence_length_);
    const std::size_t semicolon = text.find(';');
    if (text.empty() || text[0] != 'G' || semicolon == std::string_view::npos) {
        return;
    }
    // Only the beginning of the message counts: "Gi=1;OK" reports 1, and a message with an error
    // text reports 0. The keys before the semicolon are not looked at.
    const bool ok = text.substr(semicolon + 1).starts_with("OK");
    events.push_back({TerminalEventKind::kitty_graphics_reply, 0, ok ? 1u : 0u});
}

namespace {

// Whether the parameters of a device attributes reply (after '?') list `wanted`.
bool lists_parameter(std::string_view parameters, std::string_view wanted) {
    // Compares whole parameters, so "4" is found in "62;4;6" but not in "64;14".
    while (!parameters.empty()) {
        const std::size_t end = parameters.find(';');
        if (parameters.substr(0, end) == wanted) {
            return true;
        }
        parameters =
            end == std::string_view::npos ? std::string_view{} : parameters.substr(end + 1);
    }
    return false;
}

} // namespace

// Tells replies of the terminal from keys by marker, final byte and number of parameters. Replies
// are tried first, as they must not end up as keystrokes; whatever matches nothing is dropped
// without an event.
void InputDecoder::finish_csi(std::uint8_t final_byte, std::vector<TerminalEvent>& events) {
    const Parameters p = parse_parameters(sequence_.data(), sequence_length_);
    if (!p.valid) {
        return;
    }
    // No key is Alt with a reply: an Esc before one is the Esc key, pressed as it came.
    const auto push_reply = [&](const TerminalEvent& reply) {
        if (alt_) {
            push_keystroke(keys::kEsc, events);
        }
        events.push_back(reply);
    };
    if (p.prefix == '?') {
        if (final_byte == 'u') {
            push_reply({TerminalEventKind::kitty_keyboard_reply, 0});
        } else if (final_byte == 'c') {
            // Searched as text because Parameters keeps only the first four numbers and this list
            // can be longer. The marker is known to be there, so the length is at least 1 and the
            // subtraction cannot wrap.
            const std::string_view parameters(reinterpret_cast<const char*>(sequence_.data()) + 1,
                                              sequence_length_ - 1);
            const bool sixel = lists_parameter(parameters, "4");
            push_reply({TerminalEventKind::device_attributes_reply, 0, sixel ? 1u : 0u});
        } else if (final_byte == 'S' && p.count == 3 && p.value[0][0] == 1 && p.value[1][0] == 0) {
            // The reply to a query for colour registers: item 1, status 0 for success, then the
            // number. CSI ?1;0;256S reports 256, and one with an error status is ignored.
            push_reply({TerminalEventKind::colour_registers_reply, 0, p.value[2][0]});
        }
        return;
    }
    if (p.prefix == 0 && final_byte == 't' && p.count == 3 &&
        (p.value[0][0] == 6 || p.value[0][0] == 4)) {
        const TerminalEventKind kind = p.value[0][0] == 6 ? TerminalEventKind::cell_size_reply
                                                          : TerminalEventKind::text_area_size_reply;
        // The height comes before the width in these replies, and the event carries them in that
        // order: CSI 6;20;10t is a cell 20 pixels high and 10 wide.
        push_reply({kind, 0, p.value[1][0], p.value[2][0]});
        return;
    }
    if (p.prefix != 0) {
        return;
    }
    // A missing modifier parameter counts as 1, which stands for no modifiers; CSI 1;5C has 5,
    // Ctrl, with the Right key.
    KeyModifiers modifiers = modifiers_from_parameter(p.first(1, 1));
    modifiers.alt = modifiers.alt || alt_;
    // The event type is the second part of the modifier parameter, as in CSI 97;1:3u. Leaving
    // before the switch drops releases of all keys alike, while repeats go on as further presses.
    const bool release = p.count > 1 && p.value[1][1] == kKittyRelease;
    if (release) {
        return;
    }
    switch (final_byte) {
    case '~':
        if (p.first(0, 0) == 27 && p.count >= 3) { // xterm's modifyOtherKeys: CSI 27;mods;code~
            push_keystroke(character_key_keystroke(p.value[2][0], modifiers), events);
        } else if (const auto key = tilde_key(p.first(0, 0))) {
            push_named_key(*key, modifiers, events);
        }
        return;
    case '$': // rxvt: Shift, Ctrl, Ctrl+Shift in place of '~'
    case '^':
    case '@':
        if (p.count == 1) {
            if (const auto key = tilde_key(p.first(0, 0))) {
                // The fields are Shift, Alt and Ctrl: '$' sets only Shift, '^' only Ctrl and '@'
                // both. CSI 3^ is thus Ctrl+Delete.
                push_named_key(*key, {final_byte != '^', alt_, final_byte != '$'}, events);
            }
        }
        return;
    case 'u':
        if (p.first(0, 0) == kKittyPause) {
            events.push_back({TerminalEventKind::pause, 0});
        } else if (p.count >= 1) {
            push_keystroke(character_key_keystroke(p.value[0][0], modifiers), events);
        }
        return;
    case 'Z':
        push_keystroke(character_key_keystroke('\t', {true, alt_, false}), events);
        return;
    default:
        break;
    }
    if (const auto key = letter_key(final_byte)) {
        // With a single parameter, the modifiers read above are the default, since they come from
        // the second one. CSI 5A therefore takes its 5 from the first and is Ctrl+Up.
        if (p.count == 1 && p.first(0, 1) > 1) {
            modifiers = modifiers_from_parameter(p.first(0, 1)); // the older CSI mods A form
            modifiers.alt = modifiers.alt || alt_;
        }
        push_named_key(*key, modifiers, events);
    } else if (const auto arrow = rxvt_arrow(final_byte)) {
        if (p.count == 0) {
            push_named_key(*arrow, {true, alt_, false}, events);
        }
    }
}

void InputDecoder::finish_ss3(std::uint8_t final_byte, std::vector<TerminalEvent>& events) {
    const Parameters p = parse_parameters(sequence_.data(), sequence_length_);
    if (!p.valid || p.prefix != 0) {
        return;
    }
    // The last parameter holds the modifiers, whether there are one or two: SS3 5P and SS3 1;5P
    // are both Ctrl+F1.
    KeyModifiers modifiers = modifiers_from_parameter(p.count > 0 ? p.value[p.count - 1][0] : 1);
    modifiers.alt = modifiers.alt || alt_;
    if (const auto key = letter_key(final_byte)) {
        push_named_key(*key, modifiers, events);
    } else if (const auto arrow = rxvt_arrow(final_byte)) {
        push_named_key(*arrow, {false, alt_, true}, events);
    } else if (p.count == 0 && !alt_) {
        push_keystroke(keypad_keystroke(final_byte), events);
    }
}

// Keeps the payload bits of the lead byte and sets how many bytes must follow. The limits set here
// beyond 0x80 to 0xBF concern only the next byte; utf8_byte widens them again after it. 0xC0 and
// 0xC1 are refused, as they could only begin overlong forms.
void InputDecoder::start_utf8(std::uint8_t lead) {
    utf8_next_low_ = 0x80;
    utf8_next_high_ = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        utf8_remaining_ = 1;
        code_point_ = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        utf8_remaining_ = 2;
        code_point_ = lead & 0x0Fu;
        if (lead == 0xE0) {
            utf8_next_low_ = 0xA0; // no overlong forms
        } else if (lead == 0xED) {
            utf8_next_high_ = 0x9F; // no surrogates
        }
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        utf8_remaining_ = 3;
        code_point_ = lead & 0x07u;
        if (lead == 0xF0) {
            utf8_next_low_ = 0x90;
        } else if (lead == 0xF4) {
            utf8_next_high_ = 0x8F; // nothing beyond U+10FFFF
        }
    } else {
        reset(); // not a lead byte: dropped
        return;
    }
    state_ = State::utf8;
}

void InputDecoder::utf8_byte(std::uint8_t byte, std::vector<TerminalEvent>& events) {
    if (byte < utf8_next_low_ || byte > utf8_next_high_) {
        reset(); // the character was cut short: dropped, and the byte starts afresh
        process(byte, events);
        return;
    }
    // Each byte adds six bits: 0xC3 0xA9 gives 3 and then 3 * 64 + 0x29 = 0xE9.
    code_point_ = (code_point_ << 6) | (byte & 0x3Fu);
    utf8_next_low_ = 0x80;
    utf8_next_high_ = 0xBF;
    if (--utf8_remaining_ == 0) {
        reset();
        push_keystroke(character_key_keystroke(code_point_, {false, alt_, false}), events);
    }
}

// For when no more bytes follow those held. One Esc is the Esc key, two are two presses, and Esc O
// with nothing after it is Alt+O, which could not be told from the start of an SS3 sequence
// before. Any other unfinished input is dropped, and in the ground state there is nothing to emit.
void InputDecoder::expire(std::vector<TerminalEvent>& events) {
    switch (state_) {
    case State::escape:
        push_keystroke(keys::kEsc, events);
        break;
    case State::escape_escape:
        push_keystroke(keys::kEsc, events);
        push_keystroke(keys::kEsc, events);
        break;
    case State::ss3:
        if (sequence_length_ == 0 && !alt_) {
            push_keystroke(character_key_keystroke('O', {false, true, false}), events);
        }
        break;
    default:
        break;
    }
    reset();
}

} // namespace ca32k
