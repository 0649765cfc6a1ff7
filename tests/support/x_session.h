// A virtual X server (Xvfb) on a display number of its own choosing, optionally with a window
// manager (openbox), and the questions an end-to-end test asks it through Xlib.
#pragma once

#include "support/child_process.h"
#include "support/wait_until.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct _XDisplay; // Xlib's Display, kept out of the tests: its macros clash with GoogleTest's

namespace ca32k::testing {

using WindowId = unsigned long; // an X window id; 0 for none

struct Geometry {
    int x = 0; // on the root window
    int y = 0;
    int width = 0;
    int height = 0;
    bool viewable = false;
    bool operator==(const Geometry&) const = default;
};

class XSession {
  public:
    static constexpr int kWidth = 800;
    static constexpr int kHeight = 600;

    XSession() = default;
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;
    ~XSession();

    // Starts the server (and the window manager); an empty string on success, else the reason.
    std::string start(bool with_window_manager, const std::string& work_directory);

    const std::string& display_name() const { return display_name_; }

    // Ends the server (and the window manager), as the end of a desktop session does.
    void stop_server();

    WindowId root_window();
    std::vector<WindowId> client_windows(); // as the window manager lists them
    std::optional<WindowId> client_window_of(pid_t pid);
    std::optional<Geometry> geometry(WindowId window); // nullopt when there is no such window
    bool has_state(WindowId window, const char* state_atom);
    // The window manager's frame around the window: left, right, top and bottom.
    std::optional<std::vector<unsigned long>> frame_extents(WindowId window);
    std::optional<WindowId> active_window();
    std::string title(WindowId window);       // _NET_WM_NAME, "" when it has none
    void send_close_request(WindowId window); // what the close button of the frame sends
    WindowId create_window(int width, int height);
    void resize_window(WindowId window, int width, int height);
    // As `xdotool windowclose` does, or a screen saver with the window it lent.
    void destroy_window(WindowId window);

  private:
    bool window_manager_takes_windows();
    std::optional<std::vector<unsigned long>> property(WindowId window, const char* name,
                                                       unsigned long type);

    std::unique_ptr<ChildProcess> server_;
    std::unique_ptr<ChildProcess> window_manager_;
    std::string display_name_;
    _XDisplay* display_ = nullptr;
};

} // namespace ca32k::testing
