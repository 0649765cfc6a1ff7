// Key and text events of an SDL window turned into what the PC keyboard delivers: a key-down
// and the text event it brings are merged into one press, translated by pc_keystroke; the
// display's own keys (Pause, F9, F11, F12) are picked out.
#pragma once

#include "platform/kit/pc_keyboard.h"

#include <SDL.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace ca32k {

enum class DisplayKey {
    kNone, // a keystroke for the keyboard buffer
    kPause,
    kFullScreen,
    kScreenshot,
    kRecipe, // F9: the command that recreates the screen
};

struct KeyOutcome {
    DisplayKey display_key = DisplayKey::kNone;
    std::uint16_t keystroke = 0; // with kNone

    bool operator==(const KeyOutcome&) const = default;
};

class SdlKeyInput {
  public:
    // Feeds one event (others than key-down and text input are ignored) and appends what the
    // presses it completes do. Presses the PC would drop append nothing.
    void handle(const SDL_Event& event, std::vector<KeyOutcome>& outcomes);

    // The event queue is empty for now: a key-down still waiting for its text typed nothing.
    void finish(std::vector<KeyOutcome>& outcomes);

  private:
    struct Press {
        PcKeyPress pc;
        SDL_Keycode key; // the layout's key, for telling AltGr from Alt
        Uint16 mod;
    };
    void complete(const Press& press, std::vector<KeyOutcome>& outcomes);
    void key_down(const SDL_KeyboardEvent& event, std::vector<KeyOutcome>& outcomes);
    void text(const char* utf8, std::vector<KeyOutcome>& outcomes);

    std::optional<Press> pending_; // a key-down whose text event may follow
    // A key that typed nothing although it types characters: an input method may still send
    // its text after the queue ran dry.
    std::optional<Press> awaiting_late_text_;
    // A key that types characters was completed without its text: text arriving late is its.
    bool late_text_is_stray_ = false;
};

} // namespace ca32k
