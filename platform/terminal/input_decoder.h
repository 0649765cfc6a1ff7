// Terminal input to PC keystrokes. The bytes a terminal sends for key presses (characters,
// UTF-8, control characters, the escape sequences of xterm, VT, rxvt and the Linux console,
// and the kitty keyboard protocol) become the 16-bit keystrokes that the PC keyboard service
// delivers (scan code in the high byte, character code in the low byte), plus the few inputs
// the terminal device handles itself.
//
// The decoder is a pure state machine over bytes: no clock, no I/O. Bytes may be split across
// feed() calls anywhere, down to one byte a call: the events are the same as for one call with
// all of them. It never gives more events than it was given bytes, and an escape sequence it
// does not know is dropped whole, never read as Esc plus characters.
//
// A lone Esc byte is either the Esc key or the start of a sequence whose rest is still on its
// way. The decoder holds it; when nothing more has come for kEscapeWaitMs, the caller calls
// expire(), which makes it the Esc keystroke.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace ca32k {

enum class TerminalEventKind : std::uint8_t {
    keystroke,               // `keystroke` goes into the keyboard buffer
    pause,                   // the Pause key (kitty protocol only: other terminals send none)
    screenshot,              // F12, with or without modifiers
    recipe,                  // F9, with or without modifiers: the command that recreates it
    kitty_keyboard_reply,    // CSI ? flags u: the terminal speaks the kitty keyboard protocol
    device_attributes_reply, // CSI ? ... c: the answer to the primary device attributes query;
                             // `first` 1 when it lists 4, sixel graphics
    kitty_graphics_reply,    // APC G ... ; message ST: `first` 1 when the message is OK
    cell_size_reply,         // CSI 6 ; height ; width t: a character cell in pixels
    text_area_size_reply,    // CSI 4 ; height ; width t: the text area in pixels
    colour_registers_reply,  // CSI ? 1 ; 0 ; count S: the sixel colour registers (`first`)
};

struct TerminalEvent {
    TerminalEventKind kind = TerminalEventKind::keystroke;
    std::uint16_t keystroke = 0; // only for TerminalEventKind::keystroke
    unsigned first = 0;          // the numbers of a reply, as the kinds say (height, width)
    unsigned second = 0;

    bool operator==(const TerminalEvent&) const = default;
};

class InputDecoder {
  public:
    static constexpr int kEscapeWaitMs = 30;

    // Decodes `size` bytes, appending one event for each complete key press or reply. Presses
    // the PC read function drops (F11, Alt+Esc, Ctrl+Up, ...) give no event.
    void feed(const std::uint8_t* bytes, std::size_t size, std::vector<TerminalEvent>& events);

    // True while the decoder holds the start of something unfinished: a lone Esc, an escape
    // sequence or a UTF-8 character cut short.
    bool holding() const { return state_ != State::ground; }

    // Nothing more came within the wait: a held lone Esc becomes the Esc keystroke (two held Esc
    // bytes two of them; Esc O, Alt+Shift+O in a terminal that sends Alt as Esc, that keystroke);
    // any other unfinished sequence or character is dropped. The decoder is then empty.
    void expire(std::vector<TerminalEvent>& events);

  private:
    enum class State : std::uint8_t {
        ground,
        escape,         // after Esc
        escape_escape,  // after Esc Esc: two Esc keys, or Alt with a sequence (rxvt)
        csi,            // after Esc [
        linux_function, // after Esc [ [ (F1-F5 of the Linux console)
        ss3,            // after Esc O
        utf8,           // inside a multi-byte character
        apc,            // after Esc _ (an application program command: a kitty graphics reply)
        apc_escape,     // after Esc inside it: the string terminator follows
    };

    // Longer ones are dropped whole. Device attribute replies list a dozen numbers.
    static constexpr std::size_t kLongestSequence = 64;

    void process(std::uint8_t byte, std::vector<TerminalEvent>& events);
    void ground_byte(std::uint8_t byte, std::vector<TerminalEvent>& events);
    void escape_byte(std::uint8_t byte, std::vector<TerminalEvent>& events);
    void sequence_byte(std::uint8_t byte, std::vector<TerminalEvent>& events);
    void utf8_byte(std::uint8_t byte, std::vector<TerminalEvent>& events);
    void apc_byte(std::uint8_t byte, std::vector<TerminalEvent>& events);
    void finish_apc(std::vector<TerminalEvent>& events);
    void start_utf8(std::uint8_t lead);
    void start_sequence(State state);
    void finish_csi(std::uint8_t final_byte, std::vector<TerminalEvent>& events);
    void finish_ss3(std::uint8_t final_byte, std::vector<TerminalEvent>& events);
    void reset() { state_ = State::ground; }

    State state_ = State::ground;
    bool alt_ = false; // the sequence or character was preceded by Esc (Alt held)
    std::array<std::uint8_t, kLongestSequence> sequence_{};
    std::size_t sequence_length_ = 0;
    bool sequence_too_long_ = false;
    char32_t code_point_ = 0;
    int utf8_remaining_ = 0;
    std::uint8_t utf8_next_low_ = 0x80; // the range the next continuation byte must lie in
    std::uint8_t utf8_next_high_ = 0xBF;
};

} // namespace ca32k
