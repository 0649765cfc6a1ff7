// X protocol errors while SDL's video is on X. Xlib's default handler prints the error and ends
// the process through exit() from whichever thread met it: the window's own thread, whose exit
// would tear the device down from under itself. Errors come here instead. One about the
// device's window means the window is gone (destroyed from outside: `xdotool windowclose`, or
// the screen saver's owner destroying its window), which the device takes as a close request;
// any other is reported on standard error and the program goes on.
#pragma once

#include <SDL.h>

namespace ca32k {

// Around SDL's video: before it starts (SDL chains its own handler to this one) and after it
// has stopped.
void take_x11_errors();
void stop_taking_x11_errors();

// The window whose errors mean that it is gone: SDL's X window of `window`. Nothing when SDL is
// not on X. Clears a loss noted before.
void watch_for_loss_of(SDL_Window* window);
void stop_watching_for_loss();

// An error has named the watched window since watch_for_loss_of.
bool x11_window_lost();

// Before SDL_DestroyWindow of a lost window. SDL hides a window before destroying it and waits
// for the server to report it unmapped, which it never does for a window that is gone: the
// report SDL waits for is put in its queue here.
void forget_lost_x11_window(SDL_Window* window);

} // namespace ca32k
