// An Xlib handler (of errors, of the loss of the connection) put in place of the one before it
// while the device needs it, and that one put back after; putting it in twice keeps the first
// one before it, and putting back with nothing put in does nothing.
#pragma once

namespace ca32k {

template <typename Handler, Handler (*set_handler)(Handler)> class X11HandlerSlot {
  public:
    void put_in(Handler handler) {
        if (!put_in_) {
            previous_ = set_handler(handler);
            put_in_ = true;
        }
    }

    void put_back() {
        if (put_in_) {
            set_handler(previous_);
            put_in_ = false;
        }
    }

  private:
    Handler previous_ = nullptr;
    bool put_in_ = false;
};

} // namespace ca32k
