// Every setting the programs read from the environment, declared once, in one table: its name,
// what it takes (words, or a grammar the error line names), what it is when unset, its line in
// `ca32k --help` and whether ca32k-render tells of it. The readers take their name, words and
// default from here (`setting("CA32K_SWEEP")`), and any value a setting does not take is named
// by the one error line made here; `ca32k --help`'s settings and ca32k-render's are made from
// the table, and tests hold the man pages' ENVIRONMENT sections to it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ca32k {

// Where ca32k-render reads a setting, and its --help and man page tell of it.
enum class RenderUse : std::uint8_t { none, always, with_view };

struct Setting {
    std::string_view name;
    // The words it takes, in order, one space between them ("auto sdl terminal"); empty for a
    // setting that takes none.
    std::string_view words = {};
    // What else it takes, as the error line names it ("a whole number from 1 to 64"); empty for
    // a setting that takes its words alone. Its reader's grammar decides; tests hold the two to
    // each other.
    std::string_view other = {};
    // What it is when unset or empty: one of its words, or a value of its grammar ("60"); empty
    // where the program works it out (the help line says how).
    std::string_view default_value = {};
    // What it takes and its default, in a few words: `ca32k --help` wraps it beside the name.
    std::string_view help = {};
    RenderUse render = RenderUse::none;
    bool ca32k = true; // ca32k reads it, and its --help and man page tell of it
};

// In the order `ca32k --help` gives them. A name that is not CA32K_'s belongs to a library or
// another program (SDL, the terminal, xscreensaver): the table only tells of it.
inline constexpr Setting kSettings[] = {
    {.name = "CA32K_DEVICE",
     .words = "auto sdl terminal",
     .default_value = "auto",
     .help = "auto (default: a window on a desktop, else the terminal), sdl or terminal",
     .render = RenderUse::with_view},
    {.name = "CA32K_RATE",
     .other = "a number of generations a second from 0.01 to 1000000, nor max",
     .default_value = "60",
     .help = "generations a second, 0.01 to 1000000 (default 60), or max (flat out)"},
    {.name = "CA32K_NEW_PATTERN",
     .other = "a number of minutes from 0 (never) to 1440",
     .default_value = "0",
     .help = "a new pattern every so many minutes, 0 (default: never) to 1440, as if the space "
             "bar were pressed"},
    {.name = "CA32K_RECIPE",
     .words = "auto 1 0",
     .default_value = "auto",
     .help = "whether the program ends with F9's line for the last screen on standard error: "
             "auto (default: when it is a terminal), 1 always or 0 never"},
    {.name = "CA32K_SWEEP",
     .words = "auto reference",
     .default_value = "auto",
     .help = "auto (default: the row engine where it applies) or reference (the per-cell sweep); "
             "the pictures are the same",
     .render = RenderUse::always},
    {.name = "CA32K_SCALE",
     .words = "auto integer fit",
     .other = "a whole number from 1 to 64",
     .default_value = "auto",
     .help = "the window's scale: auto (default: the largest whole scale where it is at least "
             "three quarters of fit's size, else fit), integer (the largest whole scale), fit "
             "(the largest that keeps the shape) or 1 to 64; the screen, screenshots and renders "
             "stay as they are",
     .render = RenderUse::with_view},
    {.name = "CA32K_BRIGHTNESS",
     .words = "exact",
     .other = "a number from 1 to 4",
     .default_value = "exact",
     .help = "exact (default: the exact colours) or 1 to 4: the dark channels that many times as "
             "bright, the brightest kept, in the window, the terminal and the page; display "
             "only: the screen, screenshots, renders and checksums stay exact",
     .render = RenderUse::with_view},
    {.name = "CA32K_COLORS",
     .words = "truecolor 256",
     .help = "truecolor or 256: the terminal's colours, where it does not say (default: "
             "truecolor where COLORTERM or TERM tell of it, else 256)",
     .render = RenderUse::with_view},
    {.name = "CA32K_GRAPHICS",
     .words = "auto kitty sixel blocks",
     .default_value = "auto",
     .help = "the terminal's picture: auto (default: kitty or sixel where the terminal has them, "
             "else half blocks), kitty, sixel or blocks",
     .render = RenderUse::with_view},
    {.name = "SDL_VIDEODRIVER",
     .help = "the window's video driver (default: x11 where DISPLAY is set, else wayland where "
             "WAYLAND_DISPLAY is)"},
    {.name = "SDL_RENDER_DRIVER",
     .help = "the window's renderer, e.g. opengl or software (default: the GPU's, else the "
             "window's own surface)"},
    {.name = "XSCREENSAVER_WINDOW",
     .other = "a window id",
     .help = "the window to draw in, set by xscreensaver"},
    {.name = "TERM", .help = "the terminal's kind: dumb or unset, no picture"},
    {.name = "PATH",
     .help = "where ffmpeg is looked for",
     .render = RenderUse::always,
     .ca32k = false},
};

// The table's entry for `name`. In a constant expression (constexpr const Setting& kSweep =
// setting("CA32K_SWEEP")), a name the table lacks does not compile.
constexpr const Setting& setting(std::string_view name) {
    for (const Setting& entry : kSettings) {
        if (entry.name == name) {
            return entry;
        }
    }
    throw "no such setting in kSettings";
}

// How many words the setting takes.
constexpr std::size_t word_count(const Setting& entry) {
    if (entry.words.empty()) {
        return 0;
    }
    std::size_t count = 1;
    for (const char c : entry.words) {
        count += c == ' ' ? 1 : 0;
    }
    return count;
}

// The setting's value in the environment: null when unset.
const char* setting_value(const Setting& entry);

// The same, or its default when unset or empty.
std::string_view setting_text(const Setting& entry);

// The word `value` is, as its place among the setting's words; unset or empty is the default's
// place. nullopt for any other value.
std::optional<std::size_t> find_setting_word(const Setting& entry, const char* value);

// The line, without the program's name, that names a value the setting does not take:
// "CA32K_SWEEP=fast is not one of auto, reference", "CA32K_SCALE=x is not one of auto, integer,
// fit or a whole number from 1 to 64", "CA32K_RATE=x is not a number of generations ...".
std::string setting_error(const Setting& entry, std::string_view value);

// setting_error's line on standard error, headed by the program's name
// (platform/pc/program_name.h).
void report_setting_error(const Setting& entry, std::string_view value);

// The value of the word `value` is, from `values`, one for each of the setting's words in their
// order (unset or empty: the default's). nullopt, with setting_error's line in `error`, for any
// other value.
template <typename Value, std::size_t N>
std::optional<Value> read_setting_word(const Setting& entry, const char* value,
                                       const Value (&values)[N], std::string& error) {
    const std::optional<std::size_t> word = find_setting_word(entry, value);
    if (!word || *word >= N) {
        error = setting_error(entry, value != nullptr ? value : "");
        return std::nullopt;
    }
    return values[*word];
}

// The same, from the environment, with setting_error's line on standard error
// (report_setting_error's) for any other value.
template <typename Value, std::size_t N>
std::optional<Value> read_setting_word_or_report(const Setting& entry, const Value (&values)[N]) {
    const char* text = setting_value(entry);
    std::string unused;
    const std::optional<Value> value = read_setting_word(entry, text, values, unused);
    if (!value) {
        report_setting_error(entry, text != nullptr ? text : "");
    }
    return value;
}

// `text` wrapped at `width` columns, a line end after each line: `head` before the first line,
// `indent` spaces before each further one.
std::string wrap_text(std::string_view head, std::string_view text, std::size_t indent,
                      std::size_t width);

// The setting's entry in `ca32k --help`: its name, then its help line wrapped beside it.
std::string setting_help(const Setting& entry);

} // namespace ca32k
