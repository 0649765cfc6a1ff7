// Output to the session's terminal that never blocks: each frame goes out in one write, and what
// the terminal cannot take at once (a slow link) is held and sent at later calls. While a frame
// is held, no new one is started: frames are dropped instead of slowing the caller. Once a
// signal has given the terminal back, nothing more goes out; the rest of a frame meant for the
// screen from before a stop is dropped once the terminal has been taken again.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace ca32k {

class TerminalWriter {
  public:
    // Part of a frame is still waiting to go out.
    bool busy() const { return sent_ < held_.size(); }

    // Writes a frame made for the screen at `epoch` (terminal_session_epoch); `frame` is taken
    // over (left empty). Only when not busy.
    void write_frame(std::string& frame, unsigned epoch);

    // Sends a short control sequence after whatever is held.
    void write_control(std::string_view bytes);

    // Sends more of what is held, if the terminal takes it now.
    void resume();

    // Forgets what is held (before leaving: the terminal is reset anyway).
    void discard();

  private:
    void send();

    std::string held_;
    std::size_t sent_ = 0;
    unsigned epoch_ = 0;
    std::string controls_; // after the frame held
    bool gone_ = false;    // hung up, or given back: nothing more goes out
};

} // namespace ca32k
