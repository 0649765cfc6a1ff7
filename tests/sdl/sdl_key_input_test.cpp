// Key and text events of the window, pushed into SDL's queue and taken from it as the device
// takes them, turned into keystrokes and the display's own keys.
#include "offscreen_sdl.h"
#include "platform/sdl/sdl_key_input.h"

#include <gtest/gtest.h>

#include <variant>
#include <vector>

namespace ca32k {

// Checks SdlKeyInput against a table in which each case pairs scripted steps with the exact
// outcomes expected. The fixture starts SDL's video for the test, and run() feeds one case through
// SDL's real queue into a fresh SdlKeyInput, collecting what handle() and finish() append. A step
// can also let the queue run dry partway, so that a key-down and its text reach the input in
// separate rounds. PrintTo shows a mismatch with its keystroke in hex, as the table writes it.
void PrintTo(const KeyOutcome& outcome, std::ostream* out) {
    *out << "{display key " << static_cast<int>(outcome.display_key) << ", keystroke " << std::hex
         << outcome.keystroke << std::dec << "}";
}

namespace {

using testing::key_down;
using testing::text_input;

struct QueueRunsDry {}; // the device takes every event queued, then finishes
using Step = std::variant<SDL_Event, QueueRunsDry>;

// SDL's event queue is shared by the whole process, while the key state under test lives only
// inside run(), so one started video subsystem serves all the cases.
class SdlKeyInputTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // SDL picks its video driver when the subsystem starts, so the offscreen one has to be
        // chosen before that.
        testing::use_offscreen_video();
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    }
    void TearDown() override { SDL_QuitSubSystem(SDL_INIT_VIDEO); }

    // Pushes the events, taking them from the queue at each QueueRunsDry and at the end.
    std::vector<KeyOutcome> run(const std::vector<Step>& steps) {
        // A new input for each run keeps a key still waiting for its text in one case from pairing
        // with text in the next.
        SdlKeyInput input;
        std::vector<KeyOutcome> outcomes;
        // One round of the device: the queue is emptied first, then finish() is called once, even
        // if no event came. Both append to the same vector, so its order is the order of delivery.
        auto take_all = [&] {
            SDL_Event event;
            while (SDL_PollEvent(&event) != 0) {
                input.handle(event, outcomes);
            }
            input.finish(outcomes);
        };
        for (const Step& step : steps) {
            // get_if gives null for the only other alternative, QueueRunsDry, which is a marker
            // and never enters SDL's queue.
            if (const auto* event = std::get_if<SDL_Event>(&step)) {
                testing::push(*event);
            } else {
                take_all();
            }
        }
        // The closing round takes what was pushed after the last marker; without it those events
        // would stay queued and leak into the next case.
        take_all();
        return outcomes;
    }
};

// A keystroke holds the key's scan code in the high byte and its character in the low byte: 0x2267
// is scan code 0x22 with 0x67, "g". A low byte of 0 means a key without a character, as in 0x4700
// for Home.
KeyOutcome key(std::uint16_t keystroke) {
    return {DisplayKey::kNone, keystroke};
}
// The display's own keys carry keystroke 0, as they type nothing.
KeyOutcome display(DisplayKey display_key) {
    return {display_key, 0};
}

struct Case {
    const char* what;
    std::vector<Step> steps;
    std::vector<KeyOutcome> outcomes;
};

// The character depends on modifiers and text together. On the G key, scan code 0x22 stays while
// the low byte goes from 0x67 to 0x47 with Shift, 0x07 with Ctrl and 0 with Alt, even if Alt
// brings the text "g". Right Alt counts as Alt there, but with Q and the text "@" it yields
// 0x1040, the typed character. Ctrl follows the layout's letter: the key at US Y that types z
// gives 0x15 with 0x1A, Ctrl+Z.
TEST_F(SdlKeyInputTest, EventsBecomePcKeystrokes) {
    // An empty outcome list means that nothing may be delivered, as for € or a lone Shift. Late
    // text must not double a key: Space gives a single 0x3920 though its text comes a round later.
    // A repeated key-down types x again, whereas a repeated Pause is ignored, since otherwise
    // holding the key would toggle the pause.
    const Case cases[] = {
        {"g with its text", {key_down(SDL_SCANCODE_G, SDLK_g), text_input("g")}, {key(0x2267)}},
        {"Shift+g",
         {key_down(SDL_SCANCODE_G, SDLK_g, KMOD_LSHIFT), text_input("G")},
         {key(0x2247)}},
        {"Caps Lock g",
         {key_down(SDL_SCANCODE_G, SDLK_g, KMOD_CAPS), text_input("G")},
         {key(0x2247)}},
        {"Ctrl+g, no text", {key_down(SDL_SCANCODE_G, SDLK_g, KMOD_LCTRL)}, {key(0x2207)}},
        {"Alt+g with the text some systems send",
         {key_down(SDL_SCANCODE_G, SDLK_g, KMOD_LALT), text_input("g")},
         {key(0x2200)}},
        {"right Alt on a US layout",
         {key_down(SDL_SCANCODE_G, SDLK_g, KMOD_RALT), text_input("g")},
         {key(0x2200)}},
        {"AltGr+q typing @",
         {key_down(SDL_SCANCODE_Q, SDLK_q, KMOD_RALT), text_input("@")},
         {key(0x1040)}},
        {"AltGr as Ctrl+right Alt typing @",
         {key_down(SDL_SCANCODE_Q, SDLK_q, KMOD_LCTRL | KMOD_RALT), text_input("@")},
         {key(0x1040)}},
        {"Ctrl on the Y key of a German layout",
         {key_down(SDL_SCANCODE_Y, SDLK_z, KMOD_LCTRL)},
         {key(0x151A)}},
        {"é on a French layout", {key_down(SDL_SCANCODE_2, 0xE9), text_input("é")}, {key(0x0382)}},
        {"€, not in code page 437",
         {key_down(SDL_SCANCODE_E, SDLK_e, KMOD_RALT), text_input("€")},
         {}},
        {"Esc", {key_down(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE)}, {key(0x011B)}},
        {"Alt+Esc", {key_down(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, KMOD_LALT)}, {}},
        {"Enter", {key_down(SDL_SCANCODE_RETURN, SDLK_RETURN)}, {key(0x1C0D)}},
        {"keypad Enter", {key_down(SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER)}, {key(0x1C0D)}},
        {"Space and its text",
         {key_down(SDL_SCANCODE_SPACE, SDLK_SPACE), text_input(" ")},
         {key(0x3920)}},
        {"Shift+Tab", {key_down(SDL_SCANCODE_TAB, SDLK_TAB, KMOD_RSHIFT)}, {key(0x0F00)}},
        {"Shift+F1", {key_down(SDL_SCANCODE_F1, SDLK_F1, KMOD_LSHIFT)}, {key(0x5400)}},
        {"Home", {key_down(SDL_SCANCODE_HOME, SDLK_HOME)}, {key(0x4700)}},
        {"Shift+Home (extended)",
         {key_down(SDL_SCANCODE_HOME, SDLK_HOME, KMOD_LSHIFT)},
         {key(0x4700)}},
        {"keypad 7, Num Lock off", {key_down(SDL_SCANCODE_KP_7, SDLK_KP_7)}, {key(0x4700)}},
        {"keypad 7, Num Lock on",
         {key_down(SDL_SCANCODE_KP_7, SDLK_KP_7, KMOD_NUM), text_input("7")},
         {key(0x4737)}},
        {"Shift+keypad 7", {key_down(SDL_SCANCODE_KP_7, SDLK_KP_7, KMOD_LSHIFT)}, {key(0x4737)}},
        {"Ctrl+PgUp", {key_down(SDL_SCANCODE_PAGEUP, SDLK_PAGEUP, KMOD_RCTRL)}, {key(0x8400)}},
        {"Ctrl+Up", {key_down(SDL_SCANCODE_UP, SDLK_UP, KMOD_LCTRL)}, {}},
        {"Alt+1", {key_down(SDL_SCANCODE_1, SDLK_1, KMOD_LALT)}, {key(0x7800)}},
        {"Shift alone", {key_down(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT)}, {}},
        {"Caps Lock alone", {key_down(SDL_SCANCODE_CAPSLOCK, SDLK_CAPSLOCK)}, {}},
        {"a key the PC has not", {key_down(SDL_SCANCODE_AUDIONEXT, SDLK_AUDIONEXT)}, {}},
        {"a dead key, which types nothing",
         {key_down(SDL_SCANCODE_LEFTBRACKET, SDLK_LEFTBRACKET)},
         {}},
        {"key repeat",
         {key_down(SDL_SCANCODE_X, SDLK_x), text_input("x"),
          key_down(SDL_SCANCODE_X, SDLK_x, KMOD_NONE, 1), text_input("x")},
         {key(0x2D78), key(0x2D78)}},
        {"two presses in one go",
         {key_down(SDL_SCANCODE_A, SDLK_a), text_input("a"), key_down(SDL_SCANCODE_B, SDLK_b),
          text_input("b")},
         {key(0x1E61), key(0x3062)}},
        {"text arriving after the queue ran dry",
         {key_down(SDL_SCANCODE_A, SDLK_a), QueueRunsDry{}, text_input("a")},
         {key(0x1E61)}},
        {"Space's late text is not a second Space",
         {key_down(SDL_SCANCODE_SPACE, SDLK_SPACE), QueueRunsDry{}, text_input(" ")},
         {key(0x3920)}},
        {"text of an input method with no key-down: the character's US key",
         {text_input("k")},
         {key(0x256B)}},
        {"Pause", {key_down(SDL_SCANCODE_PAUSE, SDLK_PAUSE)}, {display(DisplayKey::kPause)}},
        {"Pause held",
         {key_down(SDL_SCANCODE_PAUSE, SDLK_PAUSE),
          key_down(SDL_SCANCODE_PAUSE, SDLK_PAUSE, KMOD_NONE, 1)},
         {display(DisplayKey::kPause)}},
        {"F11", {key_down(SDL_SCANCODE_F11, SDLK_F11)}, {display(DisplayKey::kFullScreen)}},
        {"F9", {key_down(SDL_SCANCODE_F9, SDLK_F9)}, {display(DisplayKey::kRecipe)}},
        {"F12 with Shift",
         {key_down(SDL_SCANCODE_F12, SDLK_F12, KMOD_LSHIFT)},
         {display(DisplayKey::kScreenshot)}},
        {"a keystroke, then the display's key, in order",
         {key_down(SDL_SCANCODE_A, SDLK_a), text_input("a"), key_down(SDL_SCANCODE_F12, SDLK_F12),
          key_down(SDL_SCANCODE_B, SDLK_b), text_input("b")},
         {key(0x1E61), display(DisplayKey::kScreenshot), key(0x3062)}},
    };
    for (const Case& c : cases) {
        // Whole vectors are compared, so an extra, missing or reordered outcome fails the case;
        // EXPECT lets the remaining cases run, and the case's description tells which one failed.
        EXPECT_EQ(run(c.steps), c.outcomes) << c.what;
    }
}

} // namespace
} // namespace ca32k
