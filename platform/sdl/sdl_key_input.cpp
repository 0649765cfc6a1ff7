#include "platform/sdl/sdl_key_input.h"

#include "platform/kit/utf8.h"
#include "platform/sdl/sdl_key_positions.h"

namespace ca32k {

namespace {

std::optional<DisplayKey> display_key(SDL_Scancode scancode) {
    switch (scancode) {
    case SDL_SCANCODE_PAUSE:
        return DisplayKey::kPause;
    case SDL_SCANCODE_F11:
        return DisplayKey::kFullScreen;
    case SDL_SCANCODE_F12:
        return DisplayKey::kScreenshot;
    case SDL_SCANCODE_F9:
        return DisplayKey::kRecipe;
    default:
        return std::nullopt;
    }
}

// Keys whose SDL keycode is a printable character type text when pressed alone.
bool types_characters(SDL_Keycode key) {
    return (key & SDLK_SCANCODE_MASK) == 0 && key >= 0x20 && key != 0x7F;
}

char32_t lower_ascii(char32_t c) {
    return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
}

} // namespace

void SdlKeyInput::handle(const SDL_Event& event, std::vector<KeyOutcome>& outcomes) {
    if (event.type == SDL_KEYDOWN) {
        key_down(event.key, outcomes);
    } else if (event.type == SDL_TEXTINPUT) {
        text(event.text.text, outcomes);
    }
}

void SdlKeyInput::finish(std::vector<KeyOutcome>& outcomes) {
    if (!pending_) {
        return;
    }
    const Press press = *pending_;
    pending_.reset();
    if (!types_characters(press.key)) {
        complete(press, outcomes);
        return;
    }
    const bool typed_nothing = !pc_keystroke(press.pc).has_value();
    if (typed_nothing && !press.pc.ctrl && !press.pc.alt) {
        awaiting_late_text_ = press;
        return;
    }
    complete(press, outcomes);
    late_text_is_stray_ = true; // its text, should it still come, belongs to this press
}

void SdlKeyInput::complete(const Press& press, std::vector<KeyOutcome>& outcomes) {
    if (const std::optional<std::uint16_t> code = pc_keystroke(press.pc)) {
        outcomes.push_back({DisplayKey::kNone, *code});
    }
}

void SdlKeyInput::key_down(const SDL_KeyboardEvent& event, std::vector<KeyOutcome>& outcomes) {
    finish(outcomes);
    awaiting_late_text_.reset();
    late_text_is_stray_ = false;
    const SDL_Scancode scancode = event.keysym.scancode;
    if (const std::optional<DisplayKey> key = display_key(scancode)) {
        if (event.repeat == 0) { // held down, the display's keys act once
            outcomes.push_back({*key, 0});
        }
        return;
    }
    Press press{sdl_key_position(scancode), event.keysym.sym, event.keysym.mod};
    press.pc.shift = (press.mod & KMOD_SHIFT) != 0;
    press.pc.ctrl = (press.mod & KMOD_CTRL) != 0;
    press.pc.alt = (press.mod & KMOD_ALT) != 0;
    press.pc.num_lock = (press.mod & KMOD_NUM) != 0;
    if ((press.pc.ctrl || press.pc.alt) && press.key >= 'a' && press.key <= 'z') {
        press.pc.character = static_cast<char32_t>(press.key);
    }
    pending_ = press;
}

void SdlKeyInput::text(const char* utf8, std::vector<KeyOutcome>& outcomes) {
    const char32_t c = first_utf8_character(utf8).code;
    if (c == 0) {
        return;
    }
    if (!pending_) {
        if (late_text_is_stray_) {
            late_text_is_stray_ = false;
            return;
        }
        Press late{};
        if (awaiting_late_text_) {
            late = *awaiting_late_text_;
            awaiting_late_text_.reset();
        }
        late.pc.character = c; // with no key-down at all, the character's US key is used
        complete(late, outcomes);
        return;
    }
    Press press = *pending_;
    pending_.reset();
    const bool left_alt = (press.mod & KMOD_LALT) != 0;
    const bool right_alt = (press.mod & KMOD_RALT) != 0;
    const bool ctrl = (press.mod & KMOD_CTRL) != 0;
    // Some systems send text with Alt or Ctrl held; those presses remain combinations. Right Alt
    // is AltGr where the layout has one: it types a character other than the key's own.
    const bool combination = left_alt || (ctrl && !right_alt) ||
                             (right_alt && lower_ascii(c) == static_cast<char32_t>(press.key));
    if (!combination) {
        press.pc.character = c;
        press.pc.ctrl = false;
        press.pc.alt = false;
    }
    complete(press, outcomes);
}

} // namespace ca32k
