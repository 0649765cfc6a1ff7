// The terminal's graphics mode: the alternate screen, the cursor hidden, no echo, no line
// editing, no signal keys (Ctrl+C is a key), output passed on unprocessed, and the kitty keyboard
// protocol while it is on. Leaving brings back exactly the modes found on entry. Signals that would
// end the process (SIGTERM, SIGHUP, SIGINT, SIGQUIT, crashes, ...) restore the terminal first and
// then end it as they would have; SIGWINCH is noted for the device.
//
// One session at a time: its state is global, since the signal handlers need it.
#pragma once

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <string>

namespace ca32k {

// Enters graphics mode on `fd` (a terminal open for reading and writing, O_NONBLOCK) and
// writes `greeting` (queries) after the switch. False with `error` when the terminal's modes
// cannot be read or set; nothing is changed then.
bool enter_terminal_session(int fd, const std::string& greeting, std::string& error);

// Leaving must also turn the kitty keyboard protocol off (call once it has been turned on).
void note_kitty_keyboard_on();

// Leaving must also end an image cut short on its way and, for kitty, delete the image (call
// before the first image is sent).
enum class SessionImages : std::uint8_t { none, sixel, kitty };
void note_images_on(SessionImages images);

// Restores everything enter_terminal_session changed, discards input that was not read, and
// puts the previous signal handlers back. Does nothing when no session is open.
void leave_terminal_session();

// True once after each SIGWINCH: the terminal's size may have changed.
bool take_terminal_resize();

// Writes all of `size` bytes to a non-blocking `fd`, waiting for room at most about
// `timeout_ms` in all. False when not all could be written. Async-signal-safe.
bool write_with_timeout(int fd, const char* bytes, std::size_t size, int timeout_ms);

} // namespace ca32k
