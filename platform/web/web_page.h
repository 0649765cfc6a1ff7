// The web page around the system: the console panel, the canvas and the page's event loop, as
// the browser device and the web console use them. The page's own script (web_page.js) holds
// the other half.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace ca32k::page {

// The console panel: text is added as it comes (UTF-8). Graphics mode clears it (show_screen).
void write_console(const char* text);
// Takes the panel's last character away (Backspace's echo).
void erase_console_character();

// Graphics mode: the panel goes and a canvas of this size takes its place. False when the page
// cannot draw on a canvas.
bool show_screen(int width, int height);
// Text mode again: the canvas goes and the (cleared) panel comes back.
void show_console();

// Puts a picture of RGBA bytes on the canvas and records how many sweeps it shows.
void present(const std::uint32_t* rgba, int width, int height, std::uint64_t sweeps);

// Pause holds the program (true) or has let it go: the page's title says "paused" meanwhile.
void show_held(bool held);

// A parameter of the page's address (?keys=...), decoded; nullopt where it has none.
std::optional<std::string> query(const char* name);

// What makes the screen after `generation` sweeps again, under the picture: a link to this page
// with the command line `args`, the keys `keys` (N:KEY,...) and the generation, and the
// ca32k-render command `command`; or, with `why_not` not empty, why it cannot be made.
void show_recipe(std::uint64_t generation, const std::string& args, const std::string& keys,
                 const std::string& command, const std::string& why_not);
// F9 again: the recipe goes.
void hide_recipe();
bool recipe_shown();

// Records how many sweeps have completed, each time the page gets its turn.
void record_sweeps(std::uint64_t sweeps);

// The page cannot be seen (a hidden tab, a minimised window).
bool hidden();

// Milliseconds from a fixed point, for pacing.
double now_ms();

// Lets the page handle its events and paint, then goes on: returns within a few milliseconds.
void yield();

// Lets the page run until the next key press has been handed to the system.
void wait_for_input();
// The same, but for at most this many milliseconds.
void wait_for_input(double most_ms);
// The same, and over once the next display refresh has been drawn.
void wait_for_refresh(double most_ms);

// The display's refresh interval, as the page's animation frames have measured it (a 60 Hz
// display's until they have).
double refresh_interval_ms();

// Shows that the program has ended with this code, and stops the program: nothing of it runs
// afterwards.
[[noreturn]] void end_program(int code);

} // namespace ca32k::page
