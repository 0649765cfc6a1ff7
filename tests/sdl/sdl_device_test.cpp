// The window device opened by the graphics kernel under SDL's offscreen video driver: events
// pushed into SDL's queue come in as keys and Pause, in order, and reach the keyboard service;
// a close request and a signal read as Esc; and the device closes and opens again.
#include "control/run_loop.h"
#include "offscreen_sdl.h"
#include "platform/pc/device.h"
#include "platform/pc/graphics.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/pace.h"
#include "platform/pc/run.h"
#include "platform/pc/sweep_count.h"
#include "platform/sdl/sdl_device.h"
#include "support/headless_screen.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <cerrno> // program_invocation_short_name
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace ca32k {
namespace {

using testing::key_down;
using testing::push;
using testing::text_input;

class SdlDeviceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        testing::use_offscreen_video();
        start();
    }
    void TearDown() override { restorecrtmode(); }

    static void start(double rate = kFlatOut) {
        RunSetup run;
        run.device = open_sdl_device;
        run.rate = rate;
        ASSERT_TRUE(testing::enter_mode(1, std::move(run))); // 320x200
        ASSERT_NE(current_device(), nullptr);
    }
    static Device& device() { return *current_device(); }

    // What the device brings in, until it has brought `count` keys, a close or nothing more
    // within the wait.
    static DeviceInput input_of(std::size_t count) {
        DeviceInput input;
        const auto give_up = DeviceClock::now() + std::chrono::seconds(20);
        while (input.keys.size() < count && !input.close && DeviceClock::now() < give_up) {
            device().wait(give_up, input);
        }
        return input;
    }

    static void type(char letter) {
        const auto scancode = static_cast<SDL_Scancode>(SDL_SCANCODE_A + (letter - 'a'));
        push(key_down(scancode, letter));
        const char text[2] = {letter, '\0'};
        push(text_input(text));
    }
};

TEST_F(SdlDeviceTest, KeysReachTheKeyboardBufferInOrder) {
    type('g');
    push(key_down(SDL_SCANCODE_HOME, SDLK_HOME));
    push(key_down(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT)); // delivers nothing
    push(key_down(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE));
    EXPECT_EQ(bioskey(0), 0x2267);
    EXPECT_EQ(bioskey(0), 0x4700);
    EXPECT_EQ(bioskey(0), 0x011B);
    EXPECT_EQ(keyboard_waiting(), 0);
    EXPECT_NE(bioskey(1), 0x011B) << "Esc typed is no close";
}

// The keys come over from the window's thread in bunches, each key once and in order, Pause
// among them; more than the keyboard buffer holds (what it drops is the keyboard's business).
TEST_F(SdlDeviceTest, EveryKeyComesInOnceInOrder) {
    const std::string letters = "abcdefghijklmnopqrst";
    for (const char letter : letters) {
        type(letter);
    }
    push(key_down(SDL_SCANCODE_PAUSE, SDLK_PAUSE));
    type('u');
    const DeviceInput input = input_of(letters.size() + 2);
    ASSERT_EQ(input.keys.size(), letters.size() + 2);
    for (std::size_t i = 0; i < letters.size(); ++i) {
        EXPECT_EQ(input.keys[i].keystroke & 0xFF, letters[i]);
        EXPECT_FALSE(input.keys[i].pause);
    }
    EXPECT_TRUE(input.keys[letters.size()].pause);
    EXPECT_EQ(input.keys.back(), (DeviceKey{false, 0x1675}));
    EXPECT_FALSE(input.close);
}

// Keys typed while the sweeps run (polls, never a wait) arrive whole and in order.
TEST_F(SdlDeviceTest, KeysTypedDuringTheSweepsArriveInOrder) {
    const std::string letters = "qwertyuiopasdf"; // fits the buffer
    std::thread typist([&letters] {
        for (const char letter : letters) {
            type(letter);
        }
    });
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (keyboard_waiting() < static_cast<int>(letters.size()) &&
           std::chrono::steady_clock::now() < give_up) {
        EXPECT_EQ(bioskey(1) == 0x011B, false) << "no close, no Esc";
    }
    typist.join();
    ASSERT_EQ(keyboard_waiting(), static_cast<int>(letters.size()));
    for (const char letter : letters) {
        EXPECT_EQ(bioskey(0) & 0xFF, letter);
    }
}

// A close request ends a wait that has already begun, as does a key.
TEST_F(SdlDeviceTest, AWaitEndsOnACloseOrAKeyThatComesLater) {
    std::thread typist([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50)); // let the wait begin
        type('z');
    });
    EXPECT_EQ(bioskey(0), 0x2C7A);
    typist.join();
    std::thread closer([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        SDL_Event close{};
        close.type = SDL_WINDOWEVENT;
        close.window.event = SDL_WINDOWEVENT_CLOSE;
        push(close);
    });
    EXPECT_EQ(bioskey(0), 0x011B);
    closer.join();
    EXPECT_EQ(bioskey(1), 0x011B) << "and every poll after it";
}

TEST_F(SdlDeviceTest, TheCloseButtonReadsAsEsc) {
    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    push(close);
    EXPECT_TRUE(input_of(1).close);
    EXPECT_EQ(bioskey(0), 0x011B);
}

TEST_F(SdlDeviceTest, SigtermReadsAsEsc) {
    type('x');
    ASSERT_EQ(std::raise(SIGTERM), 0); // SDL turns it into its quit event
    EXPECT_TRUE(testing::wait_until([] { return bioskey(1) == 0x011B; }))
        << "ahead of anything typed";
}

// Paced at a generation in ten seconds, the poll waits; Pause holds the program there, the keys
// typed meanwhile (Esc among them) are discarded, and Pause again lets it go on: the key typed
// after it is the next one read (it may come just after the poll has returned).
TEST_F(SdlDeviceTest, PauseHoldsUntilPressedAgainAndDiscardsWhatIsTypedMeanwhile) {
    restorecrtmode();
    start(0.1);
    push(key_down(SDL_SCANCODE_PAUSE, SDLK_PAUSE));
    type('q');
    push(key_down(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE));
    push(key_down(SDL_SCANCODE_PAUSE, SDLK_PAUSE));
    type('k');
    const int polled = bioskey(1);
    EXPECT_TRUE(polled == 0 || polled == 0x256B) << polled;
    EXPECT_FALSE(keyboard_paused());
    EXPECT_EQ(bioskey(0), 0x256B) << "q and Esc were discarded";
    EXPECT_EQ(keyboard_waiting(), 0);
}

TEST_F(SdlDeviceTest, F12SavesTheScreenAndTypesNothing) {
    const std::filesystem::path before = std::filesystem::current_path();
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("ca32k-sdl-test-" + std::to_string(getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    std::filesystem::current_path(folder);
    push(key_down(SDL_SCANCODE_F12, SDLK_F12));
    push(key_down(SDL_SCANCODE_F11, SDLK_F11));
    type('q');
    EXPECT_EQ(bioskey(0), 0x1071) << "F11 and F12 never reach the buffer";
    EXPECT_TRUE(std::filesystem::exists(folder / "ca32k-0001.png"));
    std::filesystem::current_path(before);
    std::filesystem::remove_all(folder);
}

// F9 tells the command that recreates the screen, made on the sweep's thread from the keys
// taken before it; it types nothing.
TEST_F(SdlDeviceTest, F9TellsTheCommandAndTypesNothing) {
    begin_run(7);
    type('x');
    EXPECT_EQ(bioskey(0), 0x2D78);
    count_sweep();
    count_sweep();
    ::testing::internal::CaptureStderr();
    push(key_down(SDL_SCANCODE_F9, SDLK_F9));
    type('q');
    EXPECT_EQ(bioskey(0), 0x1071) << "F9 never reaches the buffer";
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              std::string(program_invocation_short_name) +
                  ": to recreate generation 2: ca32k-render --mode 1 --seed 7 --window 0 --keys "
                  "0:x --generations 2 --png ca32k-generation-2.png\n");
}

// Paced more slowly than any display refreshes, each generation goes to the window once, and
// nothing goes again while no new generation comes.
TEST_F(SdlDeviceTest, APacedRunHandsEachGenerationOverOnce) {
    using std::chrono::milliseconds;
    const std::uint64_t before = sdl_frames_handed_over();
    DeviceInput input;
    for (int generation = 1; generation <= 6; ++generation) {
        device().poll(input);
        device().wait(DeviceClock::now() + milliseconds(50), input);
        EXPECT_EQ(sdl_frames_handed_over() - before, static_cast<std::uint64_t>(generation));
    }
    device().wait(DeviceClock::now() + milliseconds(200), input);
    EXPECT_EQ(sdl_frames_handed_over() - before, 6u);
}

// Paced faster than the display refreshes, the window gets a generation at most once a refresh.
TEST_F(SdlDeviceTest, AFastPaceHandsOverAtMostOnceARefresh) {
    using std::chrono::milliseconds;
    const std::uint64_t before = sdl_frames_handed_over();
    const DeviceClock::time_point start = DeviceClock::now();
    DeviceInput input;
    for (int generation = 1; generation <= 40; ++generation) {
        device().poll(input);
        device().wait(DeviceClock::now() + milliseconds(5), input);
    }
    const double refreshes = std::chrono::duration<double>(DeviceClock::now() - start).count() * 60;
    const auto handed_over = static_cast<double>(sdl_frames_handed_over() - before);
    EXPECT_GE(handed_over, 1.0);
    EXPECT_LE(handed_over, refreshes + 1) << "over " << refreshes << " refreshes";
}

TEST_F(SdlDeviceTest, ClosesAndOpensAgain) {
    restorecrtmode();
    EXPECT_EQ(current_device(), nullptr);
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u) << "closing stops SDL's video";
    start();
    type('k');
    EXPECT_EQ(bioskey(0), 0x256B);
    restorecrtmode();
    start();
}

class SdlDeviceOpenTest : public ::testing::Test {
  protected:
    void TearDown() override {
        for (const char* name : {"SDL_VIDEODRIVER", "XSCREENSAVER_WINDOW"}) {
            unsetenv(name);
        }
        if (saved_display_) {
            setenv("DISPLAY", saved_display_->c_str(), 1);
        }
    }
    void forget_display() {
        if (const char* display = std::getenv("DISPLAY")) {
            saved_display_ = display;
        }
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
    }
    std::optional<std::string> saved_display_;
};

// A screen to open the device for; these opens fail before the device reads it.
const std::vector<std::uint16_t> kPixels(320 * 200);
const FrameView kScreen{320, 200, 320, kPixels.data()};

TEST_F(SdlDeviceOpenTest, ADisplayIsPresentOnlyWithADesktopOrAChosenDriver) {
    forget_display();
    unsetenv("SDL_VIDEODRIVER");
    EXPECT_FALSE(sdl_display_present());
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    EXPECT_TRUE(sdl_display_present());
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u) << "looking leaves SDL stopped";
}

// Only a driver named in SDL_VIDEODRIVER may be one that shows nothing; SDL never falls back
// on such a driver when no desktop display can be had. (A display named but not there is
// tried as the program: libdbus, which SDL's X11 driver starts, keeps memory to the end.)
TEST_F(SdlDeviceOpenTest, WithoutADesktopDisplayNoWindowOpens) {
    forget_display();
    unsetenv("SDL_VIDEODRIVER");
    int error = grOk;
    EXPECT_EQ(open_sdl_device(kScreen, error), nullptr);
    EXPECT_EQ(error, grNotDetected);
    EXPECT_EQ(SDL_WasInit(SDL_INIT_EVERYTHING), 0u);
}

TEST_F(SdlDeviceOpenTest, AScreenSaverWindowThatIsNotThereIsAnInvalidMode) {
    testing::use_offscreen_video();
    forget_display();
    for (const char* id : {"0x1234", "zz", "-5", "0x", "99999999999"}) {
        setenv("XSCREENSAVER_WINDOW", id, 1);
        int error = grOk;
        EXPECT_EQ(open_sdl_device(kScreen, error), nullptr) << id;
        EXPECT_EQ(error, grInvalidMode) << id;
    }
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
}

} // namespace
} // namespace ca32k
