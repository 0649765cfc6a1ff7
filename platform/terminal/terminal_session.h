// The terminal's graphics mode: the alternate screen, the cursor hidden, no echo, no line
// editing, no signal keys (Ctrl+C is a key), output passed on unprocessed, and the kitty keyboard
// protocol while it is on. Leaving brings back exactly the modes found on entry. Signals that would
// end the process (SIGTERM, SIGHUP, SIGINT, SIGQUIT, crashes, ...) restore the terminal first and
// then end it as they would have. SIGTSTP gives the terminal back before the process stops, and
// SIGCONT (after SIGTSTP or SIGSTOP) takes it again. SIGWINCH is noted for the device. While the
// session is open, standard output, when it is the same terminal, is held (held_output.h).
//
// One session at a time: its state is global, since the signal handlers need it. Any thread may
// write to the terminal through the session; a handler that gives the terminal back, on whatever
// thread it runs, waits for a write in progress, and none begins after it.
#pragma once

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/types.h>

namespace ca32k {

inline constexpr char kKittyKeyboardOn[] = "\x1b[>1u"; // disambiguate: Esc and Ctrl/Alt as CSI u

// Enters graphics mode on `fd` (a terminal open for reading and writing, O_NONBLOCK) and
// writes `greeting` (queries) after the switch. False with `error` when the terminal's modes
// cannot be read or set; nothing is changed then.
bool enter_terminal_session(int fd, const std::string& greeting, std::string& error);

// Leaving, and taking the terminal again after a stop, also turn the kitty keyboard protocol
// off and on again (call before turning it on).
void note_kitty_keyboard_on();

// Leaving must also end an image cut short on its way and, for kitty, delete the image (call
// before the first image is sent).
enum class SessionImages : std::uint8_t { none, sixel, kitty };
void note_images_on(SessionImages images);

// Restores everything enter_terminal_session changed, discards input that was not read, gives
// standard output back and puts the previous signal handlers back. Does nothing to the terminal
// when no session is open (a signal may have closed it already).
void leave_terminal_session();

// False once a signal has given the terminal back for good (the program goes on only when
// that signal is caught elsewhere, as ca32k-render does): nothing may be drawn any more.
bool terminal_session_open();

// Changes each time the terminal is taken again on SIGCONT: its screen was cleared then, and is
// to be drawn whole.
unsigned terminal_session_epoch();

// Writes to the session's terminal, as write() does on its non-blocking descriptor, bytes meant
// for the screen as it was at `epoch`. Nothing is written after a signal has given the terminal
// back: once it has for good, -1 with EPIPE; while it is given back for a stop, -1 with EAGAIN;
// once it has been taken again since `epoch`, -1 with ESTALE.
ssize_t write_to_terminal_session(const char* bytes, std::size_t size, unsigned epoch);

// True once after each SIGWINCH: the terminal's size may have changed.
bool take_terminal_resize();

// The signal handlers add 1 to the eventfd `event_fd` whenever they change something that a
// thread drawing on the terminal must act on: a resize, the terminal taken again, the session
// closed. -1: none. Leaving the session stops it.
void watch_terminal_session(int event_fd);

// For a thread that writes to the terminal: the session's signals from outside (the ending ones,
// the stops, SIGCONT, SIGWINCH) go to the program's other threads, so that none of their
// handlers interrupts it; a crash of the thread itself still gives the terminal back. Its writes
// then need not hold the signals off each time.
void block_session_signals_in_this_thread();

// Writes all of `size` bytes to a non-blocking `fd`, waiting for room at most about
// `timeout_ms` in all. False when not all could be written. Async-signal-safe.
bool write_with_timeout(int fd, const char* bytes, std::size_t size, int timeout_ms);

} // namespace ca32k
