// Wakes the window's thread from its wait for SDL's events where SDL's own wake-up cannot: in a
// window another program made (a screen saver's, XSCREENSAVER_WINDOW), SDL sends its wake-up to
// that window, and X gives such an event to the window's maker, not to us. This sends one to a
// window of our own that no one sees, which the thread's wait for X events takes.
#pragma once

#include <SDL.h>

#include <mutex>

namespace ca32k {

class X11Wake {
  public:
    X11Wake() = default;
    X11Wake(const X11Wake&) = delete;
    X11Wake& operator=(const X11Wake&) = delete;
    ~X11Wake() { close(); }

    // On the window's thread, with the window open on X11; false (with a line on standard
    // error) when the window of our own cannot be made.
    bool open(SDL_Window* window);
    // On the window's thread, before SDL's video stops.
    void close();

    // From any thread, after an SDL event was pushed: the thread's wait for events ends. Nothing
    // when not open.
    void wake();

  private:
    std::mutex mutex_;        // open, close and wake may meet on two threads
    void* display_ = nullptr; // SDL's own Display (SDL makes Xlib thread-safe)
    unsigned long window_ = 0;
};

} // namespace ca32k
