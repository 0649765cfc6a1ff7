// ca32k-render: runs the system headless and writes the screen it ends with.
#include "platform/screen_files.h"
#include "tools/headless_run.h"
#include "tools/key_script.h"

#include <CLI/CLI.hpp>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr int kUsageExitCode = 2;
constexpr int kOutputExitCode = 1;
constexpr const char* kVersion = "ca32k-render 1.0";

struct Options {
    int mode = 1;
    long seed = 1;
    std::string window = "0";
    bool gray = false;
    std::uint64_t generations = 100;
    std::string keys;
    std::string raw_path;
    std::string png_path;
};

// A window factor as the display program's /W reads it: plain decimal, finite, 0 or more.
bool valid_window_text(const std::string& text) {
    if (text.empty() || text.find_first_not_of("0123456789.eE+-") != std::string::npos) {
        return false;
    }
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    return *end == '\0' && std::isfinite(value) && value >= 0.0 && text[0] != '+' &&
           std::isfinite(std::strtof(text.c_str(), nullptr));
}

int fail(const std::string& message) {
    std::fprintf(stderr, "ca32k-render: %s\n", message.c_str());
    return kUsageExitCode;
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    CLI::App app{"Runs the ca32k automaton headless and writes the screen it ends with."};
    app.set_version_flag("--version", kVersion);
    app.add_option("--mode", options.mode,
                   "video mode as in the menu: 1 320x200, 2 640x480, 3 800x600")
        ->check(CLI::Range(1, 3));
    app.add_option("--seed", options.seed, "random seed, as /R gives it (-32768 to 65535)")
        ->check(CLI::Range(-32768L, 65535L));
    app.add_option("--window", options.window,
                   "window factor, as /W gives it (0 or more; 1 and above act as 0.9)");
    app.add_flag("--gray", options.gray, "start in grey, as /G does");
    app.add_option("--generations", options.generations,
                   "stop once this many sweeps have completed (0: the first seeded pattern)")
        ->check(CLI::NonNegativeNumber);
    app.add_option("--keys", options.keys,
                   "keystrokes as N:KEY,... each due once N sweeps have completed");
    app.add_option("--raw", options.raw_path,
                   "write the final screen as 16-bit little-endian values");
    app.add_option("--png", options.png_path, "write the final screen as an RGB PNG");
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        return fail(e.what());
    }
    if (!valid_window_text(options.window)) {
        return fail("--window: '" + options.window + "' is not a finite number of 0 or more");
    }

    ca32k::HeadlessRun run;
    std::string error;
    if (!ca32k::parse_key_script(options.keys, run.keys, error)) {
        return fail("--keys: " + error);
    }
    run.generations = options.generations;
    run.arguments = {"/V" + std::to_string(options.mode), "/R" + std::to_string(options.seed),
                     "/W" + options.window};
    if (options.gray) {
        run.arguments.emplace_back("/G");
    }

    const ca32k::HeadlessResult result = ca32k::run_headless(run);
    const ca32k::Screen screen{result.width, result.height, &result.pixels};
    if (!options.raw_path.empty() && !ca32k::write_raw_screen(options.raw_path, screen, error)) {
        std::fprintf(stderr, "ca32k-render: %s\n", error.c_str());
        return kOutputExitCode;
    }
    if (!options.png_path.empty() && !ca32k::write_png_screen(options.png_path, screen, error)) {
        std::fprintf(stderr, "ca32k-render: %s\n", error.c_str());
        return kOutputExitCode;
    }
    return 0;
}
