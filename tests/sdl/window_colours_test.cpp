// The window shows every pixel of the screen at exactly its widened 8-bit colour, whichever way
// it draws (its own surface where OpenGL is drawn by the CPU and in a screen saver's window, or
// each of SDL's renderers): the window read back and compared, pixel by pixel, with
// ca32k-render's PNG of the same generation. At a brightness (CA32K_BRIGHTNESS) it shows each
// channel at the brightness's level instead, while F12 still saves the exact screen.
#include "platform/kit/brightness.h"
#include "png_picture.h"
#include "window_session.h"

#include <set>
#include <sstream>

namespace ca32k::testing {
namespace {

// One generation in ten seconds: each stays long enough to be read back.
const std::map<std::string, std::string> kSlowPace = {{"CA32K_RATE", "0.1"}};
constexpr int kGenerations = 4; // rendered, from 0: more than the test can see at that pace

// The 8-bit values a channel is shown at, by its level (the widened value's top five bits).
ChannelLevels shown_levels(const char* brightness) {
    return brightness != nullptr ? brightness_levels(*parse_brightness(brightness))
                                 : ca32k::exact_levels();
}

std::set<int> level_values(const ChannelLevels& levels) {
    return {levels.begin(), levels.end()};
}

// The picture of the exact colours as the window shows it at `levels`.
Picture at_levels(Picture picture, const ChannelLevels& levels) {
    for (Rgb& pixel : picture.pixels) {
        pixel = {levels[pixel.r >> 3], levels[pixel.g >> 3], levels[pixel.b >> 3]};
    }
    return picture;
}

std::set<int> channel_values(const Picture& picture) {
    std::set<int> values;
    for (const Rgb& pixel : picture.pixels) {
        values.insert({pixel.r, pixel.g, pixel.b});
    }
    return values;
}

std::string text_of(const Rgb& pixel) {
    return std::to_string(pixel.r) + "," + std::to_string(pixel.g) + "," + std::to_string(pixel.b);
}

// "" when `shown` is `screen` enlarged `scale` times at (x0, y0) and black elsewhere, else where
// it is not.
std::string difference(const Picture& shown, const Picture& screen, int x0, int y0, int scale) {
    int differing = 0;
    std::ostringstream first;
    for (int y = 0; y < shown.height; ++y) {
        for (int x = 0; x < shown.width; ++x) {
            const int sx = (x - x0) / scale;
            const int sy = (y - y0) / scale;
            const bool inside = x >= x0 && y >= y0 && sx < screen.width && sy < screen.height;
            const Rgb expected = inside ? screen.at(sx, sy) : Rgb{};
            if (!(shown.at(x, y) == expected) && differing++ == 0) {
                first << "(" << x << ", " << y << ") is " << text_of(shown.at(x, y))
                      << ", the screen's " << text_of(expected);
            }
        }
    }
    return differing == 0 ? "" : std::to_string(differing) + " pixels differ, first " + first.str();
}

struct DrawingWay {
    const char* name;
    const char* render_driver;        // SDL_RENDER_DRIVER, or none
    bool screen_saver;                // in XSCREENSAVER_WINDOW, else the program's own window
    const char* brightness = nullptr; // CA32K_BRIGHTNESS, or none
};

void PrintTo(const DrawingWay& way, std::ostream* out) {
    *out << way.name;
}

class WindowColours : public WindowEndToEnd, public ::testing::WithParamInterface<DrawingWay> {};

// The generation the window's title names, or -1.
int generation_in_title(const std::string& text) {
    const std::optional<Title> title = read_title(text);
    return title ? static_cast<int>(title->generation) : -1;
}

TEST_P(WindowColours, EveryPixelIsTheColourOfTheRendersPicture) {
    const DrawingWay& way = GetParam();
    std::map<std::string, std::string> env = kSlowPace;
    if (way.render_driver != nullptr) {
        env["SDL_RENDER_DRIVER"] = way.render_driver;
    }
    if (way.brightness != nullptr) {
        env["CA32K_BRIGHTNESS"] = way.brightness;
    }
    const ChannelLevels levels = shown_levels(way.brightness);
    WindowId window = kNoWindow;
    int x0 = 0;
    int y0 = 0;
    int scale = 1;
    if (way.screen_saver) {
        window = session_.create_window(400, 300);
        char id[32];
        std::snprintf(id, sizeof id, "0x%lx", window);
        env["XSCREENSAVER_WINDOW"] = id;
        start_ca32k({"--root", "/V1", "/R7"}, env);
        x0 = (400 - 320) / 2; // shown once, centred
        y0 = (300 - 200) / 2;
    } else {
        env["CA32K_SCALE"] = "2";
        start_ca32k({"/V1", "/R7"}, env);
        window = wait_for_window();
        ASSERT_NE(window, kNoWindow);
        ASSERT_TRUE(wait_until_full_screen(window));
        wait_for_key_focus(window);
        type("F11"); // a window of twice the screen's size, whose title names the generation
        ASSERT_TRUE(wait_until(
            [&] {
                const auto geometry = session_.geometry(window);
                return geometry && geometry->width == 640 && geometry->height == 400 &&
                       generation_in_title(session_.title(window)) >= 0;
            },
            kLimit))
            << "no window of 640x400 with the generation in its title";
        scale = 2;
    }

    ChildOptions render;
    render.command = {CA32K_RENDER_BINARY,
                      "--mode",
                      "1",
                      "--seed",
                      "7",
                      "--generations",
                      std::to_string(kGenerations - 1),
                      "--frames",
                      "frames",
                      "--quiet"};
    render.directory = work_;
    ASSERT_EQ(run_process(render, kLimit).exit_code, 0);
    std::vector<Picture> screens;       // exact
    std::vector<Picture> shown_screens; // at the levels
    for (int generation = 0; generation < kGenerations; ++generation) {
        char name[64];
        std::snprintf(name, sizeof name, "/frames/frame-%06d.png", generation);
        const std::optional<Picture> screen = read_png_picture(work_ + name);
        ASSERT_TRUE(screen) << name;
        screens.push_back(*screen);
        shown_screens.push_back(at_levels(*screen, levels));
    }

    // A picture of the window between two reads of its title that name the same generation (a
    // generation is titled once it is shown), else any picture: which generation it shows is
    // then found by comparing.
    std::optional<Picture> shown;
    int generation = -1;
    std::string last_difference = "no picture of the window";
    wait_until(
        [&] {
            const int titled = way.screen_saver ? -1 : generation_in_title(session_.title(window));
            shown = xwd_screenshot(session_.display_name(), window, work_);
            if (!shown ||
                (!way.screen_saver && (titled < 1 || titled >= kGenerations ||
                                       generation_in_title(session_.title(window)) != titled))) {
                return false;
            }
            for (int g = way.screen_saver ? 1 : titled; g <= (way.screen_saver ? 3 : titled); ++g) {
                last_difference =
                    difference(*shown, shown_screens[static_cast<std::size_t>(g)], x0, y0, scale);
                if (last_difference.empty()) {
                    generation = g;
                    return true;
                }
            }
            return false;
        },
        kLimit);
    ASSERT_GE(generation, 1) << last_difference;
    const std::set<int> values = level_values(levels);
    for (const int value : channel_values(*shown)) {
        EXPECT_EQ(values.count(value), 1U) << value << " is none of the 32 levels shown";
    }
    EXPECT_GT(channel_values(*shown).size(), 8U) << "a picture of few colours proves little";

    if (!way.screen_saver) {
        // The scale and the brightness are the window's alone: F12 saves the exact screen at the
        // mode's size.
        wait_for_key_focus(window);
        type("F12");
        ASSERT_TRUE(wait_until(
            [&] { return output().find("saved ca32k-0001.png") != std::string::npos; }, kLimit));
        const std::optional<Picture> saved = read_png_picture(work_ + "/ca32k-0001.png");
        ASSERT_TRUE(saved);
        EXPECT_TRUE(*saved == screens[static_cast<std::size_t>(generation)])
            << "the screenshot is not the screen of generation " << generation;
    }
}

INSTANTIATE_TEST_SUITE_P(
    EachWay, WindowColours,
    ::testing::Values(DrawingWay{"own_window_as_chosen", nullptr, false},
                      DrawingWay{"own_window_opengl", "opengl", false},
                      DrawingWay{"own_window_opengles2", "opengles2", false},
                      DrawingWay{"own_window_software", "software", false},
                      DrawingWay{"screen_saver_window_as_chosen", nullptr, true},
                      DrawingWay{"screen_saver_window_opengl", "opengl", true},
                      DrawingWay{"own_window_as_chosen_brightness_3", nullptr, false, "3"},
                      DrawingWay{"own_window_opengl_brightness_2_5", "opengl", false, "2.5"},
                      DrawingWay{"screen_saver_window_brightness_4", nullptr, true, "4"}),
    [](const ::testing::TestParamInfo<DrawingWay>& info) { return info.param.name; });

} // namespace
} // namespace ca32k::testing
