// The picture as real pixels in real terminals under a virtual X server: kitty through its
// graphics protocol, xterm as a VT340 through sixel graphics. ca32k-render --view holds the
// first generation for a long time (a very slow pace), so a screenshot of the terminal must show
// exactly the pixels that ca32k-render writes for it, twice enlarged; Esc and SIGTERM must then
// leave no image behind.
#include "support/child_process.h"
#include "support/on_path.h"
#include "support/read_file.h"
#include "support/work_folder.h"
#include "support/x_session.h"
#include "support/xwd_screenshot.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <unistd.h>

namespace ca32k::testing {
namespace {

using namespace std::chrono_literals;

constexpr auto kLimit = std::chrono::milliseconds(30s);
constexpr int kWidth = 320;
constexpr int kHeight = 200;
constexpr int kScale = 2;

struct Terminal {
    std::string name; // of the test: the terminal and how it shows pixels
    std::string program;
    std::vector<std::string> arguments; // before the command it runs
    int tolerance;                      // per channel: sixel gives colours in whole percents
};

const Terminal kKitty{"kitty_graphics",
                      "kitty",
                      {"--config", "NONE", "-o", "font_size=10", "-o", "remember_window_size=no",
                       "-o", "initial_window_width=780", "-o", "initial_window_height=560"},
                      0};
const Terminal kXterm{"xterm_sixel", "xterm", {"-ti", "vt340", "-geometry", "120x40+0+0", "-e"}, 3};

// Generation 1 of mode 1, seed 3, as ca32k-render writes it, enlarged.
Picture expected_picture(const std::string& work) {
    const std::string raw = work + "/expected.raw";
    ChildOptions options;
    options.command = {CA32K_RENDER,    "--mode", "1",     "--seed", "3",
                       "--generations", "1",      "--raw", raw,      "--quiet"};
    options.output_path = work + "/render.log";
    ChildProcess render(options);
    EXPECT_EQ(render.wait_for_exit(kLimit), 0);
    const std::string bytes = read_file(raw);
    Picture picture;
    picture.width = kWidth * kScale;
    picture.height = kHeight * kScale;
    picture.pixels.resize(static_cast<std::size_t>(picture.width) * picture.height);
    if (bytes.size() != static_cast<std::size_t>(kWidth) * kHeight * 2) {
        ADD_FAILURE() << "no screen from ca32k-render";
        return picture;
    }
    const auto widen = [](int c) { return static_cast<std::uint8_t>(c << 3 | c >> 2); };
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            const std::size_t at = (static_cast<std::size_t>(y / kScale) * kWidth + x / kScale) * 2;
            const int v = static_cast<unsigned char>(bytes[at]) |
                          static_cast<unsigned char>(bytes[at + 1]) << 8;
            picture.pixels[static_cast<std::size_t>(y) * picture.width + x] = {
                widen(v >> 10 & 31), widen(v >> 5 & 31), widen(v & 31)};
        }
    }
    return picture;
}

bool close_to(const Rgb& a, const Rgb& b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

// Whether `part` appears in `whole` at some place, each pixel within the tolerance.
bool contains(const Picture& whole, const Picture& part, int tolerance) {
    for (int oy = 0; oy + part.height <= whole.height; ++oy) {
        for (int ox = 0; ox + part.width <= whole.width; ++ox) {
            bool same = true;
            for (int y = 0; y < part.height && same; ++y) {
                for (int x = 0; x < part.width; ++x) {
                    if (!close_to(whole.at(ox + x, oy + y), part.at(x, y), tolerance)) {
                        same = false;
                        break;
                    }
                }
            }
            if (same) {
                return true;
            }
        }
    }
    return false;
}

// Pixels of a clear colour: the automaton's; a terminal's text and background are grey but for
// the coloured fringes of text drawn for LCD screens, a few hundred pixels in a line or two.
constexpr std::size_t kPictureShown = 5000;
constexpr std::size_t kPictureGone = 1000;
std::size_t coloured_pixels(const Picture& picture) {
    std::size_t count = 0;
    for (const Rgb& p : picture.pixels) {
        const int high = std::max({p.r, p.g, p.b});
        const int low = std::min({p.r, p.g, p.b});
        count += high - low > 60 ? 1 : 0;
    }
    return count;
}

// The file the program reads the kitty image's pixels from, which it keeps open while it runs;
// empty when it has none.
std::string image_file_of(int pid) {
    std::error_code error;
    for (const auto& entry :
         std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
        const std::filesystem::path target = std::filesystem::read_symlink(entry.path(), error);
        if (!error && target.filename().string().rfind("ca32k-image-", 0) == 0) {
            return target.string();
        }
    }
    return "";
}

// The test's name, which also stands for the parameter in test listings.
void PrintTo(const Terminal& terminal, std::ostream* out) {
    *out << terminal.name;
}

class TerminalImages : public ::testing::TestWithParam<Terminal> {
  protected:
    void SetUp() override {
        const Terminal& terminal = GetParam();
        for (const std::string& tool :
             {terminal.program, std::string("Xvfb"), std::string("xwd"), std::string("xdotool")}) {
            if (!on_path(tool)) {
                GTEST_SKIP() << tool << " not found: the image test in " << terminal.program
                             << " is left out (scripts/packages/terminal-images.txt)";
            }
        }
        work_ = make_work_folder("images-test");
        ASSERT_FALSE(work_.empty());
        ASSERT_EQ(session_.start(false, work_), "");
    }

    void TearDown() override {
        terminal_.reset();
        remove_work_folder(work_);
    }

    // Runs `program` (its path, closed by a quote, and its arguments) in the terminal; without
    // one, the slow view of ca32k-render.
    void start_terminal(const std::string& program = "") {
        const Terminal& terminal = GetParam();
        ChildOptions options;
        options.command = {terminal.program};
        options.command.insert(options.command.end(), terminal.arguments.begin(),
                               terminal.arguments.end());
        // The inner shell writes the program's process id, then becomes the program.
        const std::string script = work_ + "/run.sh";
        std::FILE* file = std::fopen(script.c_str(), "w");
        ASSERT_NE(file, nullptr);
        const std::string run = program.empty() ? "\"" + std::string(CA32K_RENDER) +
                                                      "\" --mode 1 --seed 3 --view --rate 0.01"
                                                : "\"" + program;
        std::fprintf(file,
                     "sh -c 'echo $$ >\"$0/pid\"; exec env CA32K_DEVICE=terminal %s "
                     "2>\"$0/render-view.log\"' \"$W\"\n"
                     "echo $? >\"$W/exit\"\n"
                     "exec sleep 600\n",
                     run.c_str());
        std::fclose(file);
        options.command.insert(options.command.end(), {"sh", script});
        options.set_env = {
            {"DISPLAY", session_.display_name()}, {"LIBGL_ALWAYS_SOFTWARE", "1"}, {"W", work_}};
        options.unset_env = {"CA32K_GRAPHICS", "CA32K_COLORS", "WAYLAND_DISPLAY", "TMUX"};
        options.directory = work_;
        options.output_path = work_ + "/terminal.log";
        terminal_ = std::make_unique<ChildProcess>(options);
        ASSERT_TRUE(terminal_->started());
    }

    std::optional<Picture> screen() {
        return xwd_screenshot(session_.display_name(), session_.root_window(), work_);
    }

    bool wait_for_exact_picture(const Picture& expected) {
        return wait_until(
            [&] {
                const auto shot = screen();
                return shot && contains(*shot, expected, GetParam().tolerance);
            },
            kLimit);
    }

    // In kitty, which runs on this machine, the pixels go through a file: the program's.
    void note_image_file() {
        if (GetParam().program != "kitty") {
            return;
        }
        const int pid = std::atoi(read_file(work_ + "/pid").c_str());
        ASSERT_GT(pid, 0);
        EXPECT_TRUE(wait_until([&] { return !(image_file_ = image_file_of(pid)).empty(); }, kLimit))
            << "kitty is local: the pixels go through a file";
    }

    // The program has ended with the code and no picture is left on the terminal's screen, nor
    // the file of its pixels.
    void expect_ended_and_picture_gone(const std::string& code = "0\n") {
        EXPECT_TRUE(wait_until([&] { return read_file(work_ + "/exit") == code; }, kLimit))
            << "exit code: " << read_file(work_ + "/exit") << read_file(work_ + "/render-view.log");
        EXPECT_TRUE(wait_until(
            [&] {
                const auto shot = screen();
                return shot && coloured_pixels(*shot) < kPictureGone;
            },
            kLimit))
            << "the image is still on the screen";
        if (!image_file_.empty()) {
            EXPECT_FALSE(std::filesystem::exists(image_file_)) << image_file_ << " left behind";
        }
    }

    XSession session_;
    std::string work_;
    std::string image_file_;
    std::unique_ptr<ChildProcess> terminal_;
};

TEST_P(TerminalImages, ShowsTheExactPixelsAndEscTakesThemOff) {
    const Picture expected = expected_picture(work_);
    start_terminal();
    ASSERT_TRUE(wait_for_exact_picture(expected))
        << "no exact picture of generation 1 on the screen; ca32k-render said: "
        << read_file(work_ + "/render-view.log");
    note_image_file();
    ChildOptions options;
    options.command = {"xdotool", "mousemove", "200", "200", "key", "Escape"};
    options.set_env = {{"DISPLAY", session_.display_name()}};
    options.output_path = work_ + "/xdotool.log";
    ChildProcess xdotool(options);
    EXPECT_EQ(xdotool.wait_for_exit(kLimit), 0);
    expect_ended_and_picture_gone();
}

// The display program itself, ended by SIGTERM while its picture changes.
TEST_P(TerminalImages, SigtermTakesTheImageOff) {
    start_terminal(std::string(CA32K_BINARY) + "\" /V1");
    ASSERT_TRUE(wait_until(
        [&] {
            const auto shot = screen();
            return shot && coloured_pixels(*shot) > kPictureShown;
        },
        kLimit))
        << "no picture; ca32k said: " << read_file(work_ + "/render-view.log");
    note_image_file();
    const int pid = std::atoi(read_file(work_ + "/pid").c_str());
    ASSERT_GT(pid, 0);
    ASSERT_EQ(kill(pid, SIGTERM), 0);
    expect_ended_and_picture_gone("143\n");
}

INSTANTIATE_TEST_SUITE_P(Terminals, TerminalImages, ::testing::Values(kKitty, kXterm),
                         [](const ::testing::TestParamInfo<Terminal>& info) {
                             return info.param.name;
                         });

} // namespace
} // namespace ca32k::testing
