// An X server that takes the connection and never answers: the program's start waits a bounded
// time and says why it fails, and SIGINT and SIGTERM end it meanwhile. The server is a socket
// that listens and never reads (the kernel completes the connections), on a display number of
// its own, as Xlib first looks for it on Linux (the abstract socket).
#include "support/child_process.h"
#include "support/read_file.h"
#include "support/wait_until.h"
#include "support/work_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <poll.h>
#include <random>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace ca32k::testing {
namespace {

using namespace std::chrono_literals;

constexpr auto kLimit = std::chrono::milliseconds(30s);

class SilentXServer {
  public:
    SilentXServer() {
        std::mt19937 random(static_cast<unsigned>(getpid()));
        for (int attempt = 0; attempt < 50 && display_.empty(); ++attempt) {
            const int number = 5000 + static_cast<int>(random() % 5000);
            fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            const std::string name = "/tmp/.X11-unix/X" + std::to_string(number);
            name.copy(address.sun_path + 1, sizeof address.sun_path - 2); // abstract: a 0 first
            const auto length =
                static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
            if (bind(fd_, reinterpret_cast<const sockaddr*>(&address), length) == 0 &&
                listen(fd_, 16) == 0) {
                display_ = ":" + std::to_string(number);
            } else {
                close(fd_);
                fd_ = -1;
            }
        }
    }
    SilentXServer(const SilentXServer&) = delete;
    SilentXServer& operator=(const SilentXServer&) = delete;
    ~SilentXServer() {
        for (const int client : clients_) {
            close(client);
        }
        if (fd_ >= 0) {
            close(fd_);
        }
    }

    const std::string& display() const { return display_; } // empty when none could be made

    // Takes a client's connection, if one is waiting, and keeps it open, never answering.
    bool took_a_client() {
        pollfd waiting{fd_, POLLIN, 0};
        if (poll(&waiting, 1, 0) != 1) {
            return false;
        }
        const int client = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) {
            return false;
        }
        clients_.push_back(client);
        return true;
    }

  private:
    int fd_ = -1;
    std::string display_;
    std::vector<int> clients_;
};

class SilentDisplay : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(server_.display().empty()) << "no display number free";
        work_ = make_work_folder("silent-display");
        ASSERT_FALSE(work_.empty());
    }
    void TearDown() override { remove_work_folder(work_); }

    std::unique_ptr<ChildProcess> start(const char* device) {
        ChildOptions options;
        options.command = {CA32K_BINARY, "/V1"};
        options.set_env = {{"DISPLAY", server_.display()}, {"CA32K_DEVICE", device}};
        options.unset_env = {"WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "XSCREENSAVER_WINDOW"};
        options.output_path = work_ + "/ca32k.log";
        auto child = std::make_unique<ChildProcess>(options);
        EXPECT_TRUE(child->started());
        return child;
    }
    std::string output() const { return read_file(work_ + "/ca32k.log"); }

    SilentXServer server_;
    std::string work_;
};

TEST_F(SilentDisplay, TheStartFailsAfterABoundedWaitSayingWhy) {
    // The window named, and the device chosen (where a terminal is none: standard output is a
    // file here).
    for (const char* device : {"sdl", "auto"}) {
        const auto ca32k = start(device);
        EXPECT_EQ(ca32k->wait_for_exit(kLimit), 1) << device << ": still waiting";
        const std::string prefix = std::string(device) == "sdl" ? "no display" : "no window";
        EXPECT_NE(output().find("ca32k: " + prefix +
                                ": the X server of DISPLAY=" + server_.display() +
                                " took the connection but did not answer within 5 s\n"),
                  std::string::npos)
            << device << ":\n"
            << output();
        EXPECT_NE(output().find("Graphics error: Graphics hardware not detected"),
                  std::string::npos)
            << device;
    }
}

TEST_F(SilentDisplay, SigintAndSigtermEndTheWait) {
    for (const int signal : {SIGINT, SIGTERM}) {
        const auto ca32k = start("sdl");
        ASSERT_TRUE(wait_until([&] { return server_.took_a_client(); }, kLimit))
            << "ca32k never connected";
        ca32k->send_signal(signal);
        EXPECT_EQ(ca32k->wait_for_exit(kLimit), -1);
        EXPECT_EQ(ca32k->end_signal(), signal) << "the signal did not end it:\n" << output();
    }
}

} // namespace
} // namespace ca32k::testing
