// The terminal's picture at a brightness (CA32K_BRIGHTNESS), from the bytes the program writes
// to a terminal of the test's own: every colour the half blocks give, every byte of the kitty
// image and every sixel colour register is one of the brightness's levels, and without the
// setting one of the exact ones.
#include "fake_terminal.h"
#include "from_base64.h"

#include "support/work_folder.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace ca32k::testing {
namespace {

using std::chrono::milliseconds;

const std::string kEsc = "\x1b";

// The levels a channel is shown at: exact, or at brightness 3 (b·x / (1 + (b − 1)·x) of each
// widened value x, as platform/kit/brightness.h has it).
const std::vector<int> kExact = {0,   8,   16,  24,  33,  41,  49,  57,  66,  74,  82,
                                 90,  99,  107, 115, 123, 132, 140, 148, 156, 165, 173,
                                 181, 189, 198, 206, 214, 222, 231, 239, 247, 255};
const std::vector<int> kThree = {0,   23,  43,  61,  79,  93,  106, 118, 130, 140, 150,
                                 158, 167, 175, 181, 188, 195, 200, 205, 210, 216, 220,
                                 224, 228, 233, 236, 240, 243, 246, 249, 252, 255};

// The numbers after each `prefix` in `text`, `count` of them separated by ';'.
std::vector<int> numbers_after(const std::string& text, const std::string& prefix, int count) {
    std::vector<int> numbers;
    for (std::size_t at = text.find(prefix); at != std::string::npos;
         at = text.find(prefix, at + 1)) {
        const char* p = text.c_str() + at + prefix.size();
        for (int i = 0; i < count; ++i) {
            char* end = nullptr;
            numbers.push_back(static_cast<int>(std::strtol(p, &end, 10)));
            p = end + 1;
        }
    }
    return numbers;
}

// The half blocks' colours: each channel of each "38;2;R;G;B" and "48;2;R;G;B".
std::vector<int> half_block_channels(const std::string& output) {
    std::vector<int> channels = numbers_after(output, "38;2;", 3);
    const std::vector<int> background = numbers_after(output, "48;2;", 3);
    channels.insert(channels.end(), background.begin(), background.end());
    return channels;
}

// The sixel colour registers' channels, in percent: each "#N;2;R;G;B".
std::vector<int> sixel_register_channels(const std::string& output) {
    std::vector<int> channels;
    const auto digits_from = [&](std::size_t at) {
        while (at < output.size() && output[at] >= '0' && output[at] <= '9') {
            ++at;
        }
        return at;
    };
    for (std::size_t at = output.find('#'); at != std::string::npos;
         at = output.find('#', at + 1)) {
        const std::size_t number_end = digits_from(at + 1);
        if (number_end == at + 1 || output.compare(number_end, 3, ";2;") != 0) {
            continue; // a register chosen, not defined
        }
        const char* p = output.c_str() + number_end + 3;
        for (int i = 0; i < 3; ++i) {
            char* end = nullptr;
            channels.push_back(static_cast<int>(std::strtol(p, &end, 10)));
            p = end + 1; // past the ';'
        }
    }
    return channels;
}

// The bytes of the first kitty image: its chunks' payloads, from a=T to the chunk with m=0,
// decoded and inflated.
std::vector<int> kitty_image_bytes(const std::string& output, std::size_t pixels) {
    std::string payload;
    for (std::size_t at = output.find("\x1b_Ga=T"); at != std::string::npos;
         at = output.find("\x1b_G", at + 1)) {
        const std::size_t semicolon = output.find(';', at);
        const std::size_t end = output.find("\x1b\\", at);
        payload += output.substr(semicolon + 1, end - semicolon - 1);
        if (output.substr(at, semicolon - at).find("m=0") != std::string::npos) {
            break;
        }
    }
    const std::vector<std::uint8_t> packed = from_base64(payload);
    std::vector<std::uint8_t> rgb(pixels * 3);
    uLongf size = static_cast<uLongf>(rgb.size());
    if (uncompress(rgb.data(), &size, packed.data(), static_cast<uLong>(packed.size())) != Z_OK ||
        size != rgb.size()) {
        return {};
    }
    return {rgb.begin(), rgb.end()};
}

int percent(int value) {
    return (value * 100 + 127) / 255;
}

struct Case {
    const char* name;
    const char* graphics;
    const char* brightness; // nullptr: unset
    std::string picture;    // in the output once the picture is there
    std::string done = "";  // and after it once the whole picture is
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

class TerminalBrightness : public ::testing::TestWithParam<Case> {
  protected:
    void SetUp() override {
        directory_ = make_work_folder("terminal-brightness");
        ASSERT_FALSE(directory_.empty());
    }
    void TearDown() override { remove_work_folder(directory_); }
    std::string directory_;
};

TEST_P(TerminalBrightness, EveryColourWrittenIsOneOfItsLevels) {
    const Case& c = GetParam();
    ChildOptions options;
    options.command = {CA32K_BINARY, "/V1"};
    options.set_env = {{"CA32K_DEVICE", "terminal"},
                       {"CA32K_COLORS", "truecolor"},
                       {"CA32K_GRAPHICS", c.graphics},
                       {"CA32K_RATE", "0.1"}, // the first pattern stays
                       {"TERM", "xterm-256color"}};
    options.unset_env = {"DISPLAY", "WAYLAND_DISPLAY", "XSCREENSAVER_WINDOW", "CA32K_BRIGHTNESS"};
    if (c.brightness != nullptr) {
        options.set_env["CA32K_BRIGHTNESS"] = c.brightness;
    }
    options.directory = directory_;
    // 80x24 cells of 8x16 pixels: room for an image of 320x200 once.
    FakeTerminal terminal(options, {{kAttributesQuery, kAttributes}}, {80, 24, 640, 384});
    ASSERT_TRUE(terminal.wait_for_output(c.picture)) << "no picture";
    ASSERT_TRUE(terminal.wait_for_output(c.done, c.picture)) << "the picture unfinished";
    terminal.type(kEsc);
    ASSERT_EQ(terminal.program().wait_for_exit(milliseconds(15000)), 0);
    const std::string output = terminal.output();

    const std::vector<int>& levels = c.brightness != nullptr ? kThree : kExact;
    std::set<int> allowed(levels.begin(), levels.end());
    std::vector<int> written;
    if (std::string(c.graphics) == "blocks") {
        written = half_block_channels(output);
    } else if (std::string(c.graphics) == "kitty") {
        written = kitty_image_bytes(output, 320 * 200);
    } else {
        written = sixel_register_channels(output);
        std::set<int> percents;
        for (const int level : levels) {
            percents.insert(percent(level));
        }
        allowed = percents;
    }
    ASSERT_GT(written.size(), 300U) << "too few colours found";
    std::set<int> seen;
    for (const int value : written) {
        ASSERT_EQ(allowed.count(value), 1U) << value << " is none of the levels";
        seen.insert(value);
    }
    EXPECT_GT(seen.size(), 16U) << "the first pattern has most levels of each channel";
}

INSTANTIATE_TEST_SUITE_P(
    EachPicture, TerminalBrightness,
    ::testing::Values(Case{"half_blocks_exact", "blocks", nullptr, "\u2580"},
                      Case{"half_blocks_at_3", "blocks", "3", "\u2580"},
                      Case{"kitty_exact", "kitty", nullptr, "\x1b_Ga=T", "m=0;"},
                      Case{"kitty_at_3", "kitty", "3", "\x1b_Ga=T", "m=0;"},
                      Case{"sixel_at_3", "sixel", "3", "\x1bP", "\x1b\\"}),
    [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

} // namespace
} // namespace ca32k::testing
