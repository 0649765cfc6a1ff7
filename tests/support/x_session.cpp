/*
 * Runs Xvfb and, if asked, openbox as child processes, and queries the server over a single Xlib
 * connection. start() has to succeed before the other calls, because they use display_ without
 * checking it. Questions about the window manager are answered from properties read through
 * property(), so without a window manager they come back empty rather than as errors. Calls that
 * change a window end in XFlush or XSync, as Xlib otherwise keeps requests in its own buffer.
 * stop_server() ends it all and may be called twice.
 */
#include "support/x_session.h"

#include "support/read_file.h"

#include <X11/Xlib.h>

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <poll.h>
#include <thread>
#include <unistd.h>

namespace ca32k::testing {

namespace {

// Applies to each wait on its own: the display number, the manager's announcement, the probe's
// listing and its removal. A failing start() can therefore take several times this long.
constexpr auto kServerStartLimit = std::chrono::seconds(20);

int ignore_x_error(Display*, XErrorEvent*) {
    return 0; // a window asked about may be gone: the request's result says so
}

// unique_ptr calls its deleter for non-null pointers alone, so a property without data needs no
// special case.
struct FreeXData {
    void operator()(unsigned char* data) const { XFree(data); }
};

// A window property's items as Xlib gives them (for format 32, as longs).
struct PropertyItems {
    std::unique_ptr<unsigned char, FreeXData> data;
    // Counts items, not bytes.
    unsigned long count = 0;
};

// The property when it is there with that type and format, else nullopt.
std::optional<PropertyItems> read_property(Display* display, Window window, Atom name, Atom type,
                                           int format) {
    Atom actual_type = None;
    int actual_format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    // The length 1024 is in 32-bit units, so at most 4096 bytes come back: 1024 atoms or windows,
    // or 4096 characters of a title.
    const int status = XGetWindowProperty(display, window, name, 0, 1024, False, type, &actual_type,
                                          &actual_format, &count, &remaining, &data);
    // Takes ownership before the checks, so that the early return frees the data too.
    PropertyItems items{std::unique_ptr<unsigned char, FreeXData>(data), count};
    // Asking for a missing property still returns Success, with None as the actual type; the
    // comparison with the wanted type catches that.
    if (status != Success || actual_type != type || actual_format != format) {
        return std::nullopt;
    }
    return items;
}

// The display number Xvfb writes to the pipe once it is ready to take clients.
std::optional<std::string> read_display_number(int fd) {
    // Text collects over several reads, as the digits and the newline need not arrive together.
    std::string text;
    const auto deadline = std::chrono::steady_clock::now() + kServerStartLimit;
    while (text.find('\n') == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd fds{fd, POLLIN, 0};
        // The time left is tested before poll sees it: a negative timeout would make poll wait
        // without end.
        if (left.count() <= 0 || poll(&fds, 1, static_cast<int>(left.count())) <= 0) {
            return std::nullopt;
        }
        char buffer[32];
        const ssize_t n = read(fd, buffer, sizeof buffer);
        // Zero means that no write end is open any more, as when the server has exited before
        // writing its number.
        if (n <= 0) {
            return std::nullopt;
        }
        text.append(buffer, static_cast<std::size_t>(n));
    }
    return text.substr(0, text.find('\n'));
}

} // namespace

XSession::~XSession() {
    stop_server();
}

void XSession::stop_server() {
    // The connection goes first, while the server still runs: Xlib ends the whole process when it
    // finds its connection broken. The null pointer keeps a second call, from the destructor, from
    // closing it again.
    if (display_ != nullptr) {
        XCloseDisplay(display_);
        display_ = nullptr;
    }
    window_manager_.reset();
    server_.reset();
}

std::string XSession::start(bool with_window_manager, const std::string& work_directory) {
    int ready[2];
    if (pipe(ready) != 0) {
        return "no pipe";
    }
    ChildOptions server;
    // With -displayfd the server picks a free display number and writes it to descriptor 3, for
    // which pass_fd supplies the pipe's write end. -noreset keeps it from resetting when its last
    // client leaves.
    server.command = {
        "Xvfb",      "-displayfd", "3",
        "-screen",   "0",          std::to_string(kWidth) + "x" + std::to_string(kHeight) + "x24",
        "-nolisten", "tcp",        "-noreset"};
    server.output_path = work_directory + "/xvfb.log";
    server.pass_fd = ready[1];
    server_ = std::make_unique<ChildProcess>(server);
    // This process must not hold a write end of its own, or a server that dies early would never
    // show as end of file in read_display_number.
    close(ready[1]);
    const std::optional<std::string> number = read_display_number(ready[0]);
    close(ready[0]);
    if (!number) {
        return "Xvfb did not start: " + read_file(server.output_path);
    }
    display_name_ = ":" + *number;
    // Xlib's default handler exits the process on a protocol error. The replacement holds for the
    // whole process, not just this connection.
    XSetErrorHandler(ignore_x_error);
    display_ = XOpenDisplay(display_name_.c_str());
    if (display_ == nullptr) {
        return "cannot connect to Xvfb on " + display_name_;
    }
    if (!with_window_manager) {
        return "";
    }
    ChildOptions manager;
    manager.command = {"openbox", "--sm-disable"};
    // DISPLAY leads openbox to this server, not to one the test itself may be running under.
    manager.set_env = {{"DISPLAY", display_name_}, {"HOME", work_directory}};
    manager.output_path = work_directory + "/openbox.log";
    window_manager_ = std::make_unique<ChildProcess>(manager);
    const Window root = DefaultRootWindow(display_);
    // The property on the root window is the announcement; that requests are handled too is what
    // the probe shows afterwards.
    const bool managing = wait_until(
        [&] { return property(root, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW).has_value(); },
        kServerStartLimit);
    if (!managing || !window_manager_takes_windows()) {
        return "openbox did not start: " + read_file(manager.output_path);
    }
    return "";
}

// The window manager announces itself before it handles requests, and may drop the map
// requests that come in meanwhile: a probe window is mapped, again if need be, until the
// manager lists it.
bool XSession::window_manager_takes_windows() {
    const Window probe =
        XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 10, 10, 0, 0, 0);
    // Reads the client list afresh at each call, so it serves both to wait for the probe and to
    // wait for its removal.
    auto listed = [&] {
        const std::vector<WindowId> clients = client_windows();
        return std::find(clients.begin(), clients.end(), probe) != clients.end();
    };
    const auto deadline = std::chrono::steady_clock::now() + kServerStartLimit;
    bool managed = false;
    while (!managed && std::chrono::steady_clock::now() < deadline) {
        // A dropped request leaves the window unmapped, so asking again has an effect; mapping a
        // window that is already mapped does nothing.
        XMapWindow(display_, probe);
        XFlush(display_);
        managed = wait_until(listed, std::chrono::milliseconds(500));
    }
    XDestroyWindow(display_, probe);
    XSync(display_, False);
    // Waits until the probe has left the list, so that a test's first client_windows() does not
    // find it there.
    return managed && wait_until([&] { return !listed(); }, kServerStartLimit);
}

std::optional<std::vector<unsigned long>> XSession::property(WindowId window, const char* name,
                                                             unsigned long type) {
    // With False, XInternAtom creates an unknown name, so a misspelt property reads as missing.
    const std::optional<PropertyItems> items =
        read_property(display_, window, XInternAtom(display_, name, False), type, 32);
    if (!items) {
        return std::nullopt;
    }
    // Where long has 64 bits, Xlib spreads four 32-bit items over 32 bytes, not 16; reading them
    // as 32-bit integers would give wrong values.
    const auto* values = reinterpret_cast<const unsigned long*>(items->data.get());
    return std::vector<unsigned long>(values, values + items->count);
}

// Format 8 makes the count a number of bytes, so the string gets its length from there and holds
// UTF-8.
std::string XSession::title(WindowId window) {
    const Atom utf8 = XInternAtom(display_, "UTF8_STRING", False);
    const std::optional<PropertyItems> items =
        read_property(display_, window, XInternAtom(display_, "_NET_WM_NAME", False), utf8, 8);
    if (!items || items->data == nullptr) {
        return "";
    }
    return std::string(reinterpret_cast<const char*>(items->data.get()), items->count);
}

std::vector<WindowId> XSession::client_windows() {
    const auto list = property(DefaultRootWindow(display_), "_NET_CLIENT_LIST", XA_WINDOW);
    return list ? *list : std::vector<WindowId>{};
}

// Goes by the process id that the client itself put on its window. Windows without one are passed
// over, and the first match in the list wins.
std::optional<WindowId> XSession::client_window_of(pid_t pid) {
    for (const WindowId window : client_windows()) {
        const auto owner = property(window, "_NET_WM_PID", XA_CARDINAL);
        if (owner && !owner->empty() && static_cast<pid_t>(owner->front()) == pid) {
            return window;
        }
    }
    return std::nullopt;
}

WindowId XSession::root_window() {
    return DefaultRootWindow(display_);
}

std::optional<std::vector<unsigned long>> XSession::frame_extents(WindowId window) {
    auto extents = property(window, "_NET_FRAME_EXTENTS", XA_CARDINAL);
    // Any other number of values counts as no answer, so a caller may index 0 to 3.
    if (extents && extents->size() != 4) {
        extents.reset();
    }
    return extents;
}

std::optional<Geometry> XSession::geometry(WindowId window) {
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display_, window, &attributes) == 0) {
        return std::nullopt;
    }
    Geometry result;
    // The position in the attributes is relative to the parent, which may be the manager's frame.
    // Translating the window's own corner gives root coordinates: at (1, 20) in a frame at (100,
    // 50) it is (101, 70), borders aside.
    Window child = None;
    XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, &result.x, &result.y,
                          &child);
    result.width = attributes.width;
    result.height = attributes.height;
    // Viewable means that the ancestors are mapped as well, not just the window.
    result.viewable = attributes.map_state == IsViewable;
    return result;
}

bool XSession::has_state(WindowId window, const char* state_atom) {
    const auto states = property(window, "_NET_WM_STATE", XA_ATOM);
    const Atom wanted = XInternAtom(display_, state_atom, False);
    return states && std::find(states->begin(), states->end(), wanted) != states->end();
}

std::optional<WindowId> XSession::active_window() {
    const auto active = property(DefaultRootWindow(display_), "_NET_ACTIVE_WINDOW", XA_WINDOW);
    // A manager may report None when no window has the focus; that and a missing property give the
    // same answer.
    if (!active || active->empty() || active->front() == None) {
        return std::nullopt;
    }
    return active->front();
}

void XSession::send_close_request(WindowId window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the event goes to the client that created the window. The call does
    // not wait for that client to act on it.
    XSendEvent(display_, window, False, NoEventMask, &event);
    XFlush(display_);
}

// As xscreensaver makes its own: override-redirect, so no window manager frames or moves it.
WindowId XSession::create_window(int width, int height) {
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.background_pixel = BlackPixel(display_, DefaultScreen(display_));
    const Window window =
        XCreateWindow(display_, DefaultRootWindow(display_), 0, 0, static_cast<unsigned>(width),
                      static_cast<unsigned>(height), 0, CopyFromParent, InputOutput, CopyFromParent,
                      CWOverrideRedirect | CWBackPixel, &attributes);
    XMapRaised(display_, window);
    // The round trip ensures that the window exists before its id is handed to another process,
    // which has its own connection.
    XSync(display_, False);
    return window;
}

void XSession::resize_window(WindowId window, int width, int height) {
    XResizeWindow(display_, window, static_cast<unsigned>(width), static_cast<unsigned>(height));
    XSync(display_, False);
}

void XSession::destroy_window(WindowId window) {
    XDestroyWindow(display_, window);
    XSync(display_, False);
}

} // namespace ca32k::testing
