/*
 * Tries a throwaway Xlib connection on a detached thread and waits for its result no longer than
 * the limit.
 */
#include "platform/sdl/x11_display_answer.h"

#include <X11/Xlib.h>

#include <future>
#include <memory>
#include <thread>

namespace ca32k {

DisplayAnswer x11_display_answer(std::chrono::milliseconds limit) {
    // Shared because after a timeout the thread outlives this call and may still set the value.
    auto answer = std::make_shared<std::promise<bool>>();
    std::future<bool> answered = answer->get_future();
    std::thread([answer] {
        Display* display = XOpenDisplay(nullptr);
        if (display != nullptr) {
            XCloseDisplay(display);
        }
        answer->set_value(display != nullptr);
    }).detach();
    if (answered.wait_for(limit) != std::future_status::ready) {
        return DisplayAnswer::silent;
    }
    return answered.get() ? DisplayAnswer::answered : DisplayAnswer::failed;
}

} // namespace ca32k
