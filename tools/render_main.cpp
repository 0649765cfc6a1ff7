// ca32k-render: runs the system headless, or live in a window, and writes what it showed: the
// final screen, a video, a frame sequence, checksums and speed figures.
#include "platform/device_select.h"
#include "platform/screen_files.h"
#include "tools/headless_run.h"
#include "tools/interrupt.h"
#include "tools/key_script.h"
#include "tools/render_options.h"
#include "tools/render_outputs.h"
#include "tools/scaled_screen.h"
#include "tools/screen_checksum.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <string>

namespace {

constexpr int kOutputExitCode = 1;
constexpr int kUsageExitCode = 2;
constexpr int kSignalExitBase = 128;

int fail(int code, const std::string& message) {
    std::fprintf(stderr, "ca32k-render: %s\n", message.c_str());
    return code;
}

ca32k::HeadlessRun run_for(const ca32k::RenderOptions& options) {
    ca32k::HeadlessRun run;
    run.generations = options.generations;
    run.arguments = {"/V" + std::to_string(options.mode), "/R" + std::to_string(options.seed),
                     "/W" + options.window};
    if (options.gray) {
        run.arguments.emplace_back("/G");
    }
    if (options.view) {
        run.view = ca32k::open_display_device;
        run.rate = options.rate;
        run.until_end = !options.generations_given;
    }
    return run;
}

void print_bench(const ca32k::HeadlessResult& result) {
    const double seconds = std::chrono::duration<double>(result.system_time).count();
    const double cells =
        static_cast<double>(result.window_cells) * static_cast<double>(result.sweeps);
    if (result.sweeps == 0 || seconds <= 0 || cells <= 0) {
        std::printf("bench: no sweep ran\n");
        return;
    }
    std::printf("bench: %llu generations of %llu cells in %.3f s: %.1f generations a second, "
                "%.2f ns per cell\n",
                static_cast<unsigned long long>(result.sweeps),
                static_cast<unsigned long long>(result.window_cells), seconds,
                static_cast<double>(result.sweeps) / seconds, seconds * 1e9 / cells);
    const double wall_seconds = std::chrono::duration<double>(result.wall_time).count();
    if (wall_seconds > 0) {
        std::printf("bench: with the device: %.1f generations a second in %.3f s\n",
                    static_cast<double>(result.sweeps) / wall_seconds, wall_seconds);
    }
}

// The final screen's files and lines, after a run that was not stopped early.
int write_final_outputs(const ca32k::RenderOptions& options, const ca32k::HeadlessResult& result) {
    ca32k::ScreenPixels screen{result.width, result.height, result.pixels};
    std::string error;
    const ca32k::Screen raw{screen.width, screen.height, &screen.pixels};
    if (!options.raw_path.empty() && !ca32k::write_raw_screen(options.raw_path, raw, error)) {
        return fail(kOutputExitCode, error);
    }
    if (!options.png_path.empty()) {
        const ca32k::ScreenPixels picture =
            options.scale > 1 ? ca32k::enlarge_screen(screen, options.scale) : screen;
        const ca32k::Screen png{picture.width, picture.height, &picture.pixels};
        if (!ca32k::write_png_screen(options.png_path, png, error)) {
            return fail(kOutputExitCode, error);
        }
    }
    if (options.checksum) {
        std::printf("final %llu %s\n", static_cast<unsigned long long>(result.sweeps),
                    ca32k::screen_sha256(screen.pixels).c_str());
    }
    if (options.bench) {
        print_bench(result);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    ca32k::RenderOptions options;
    CLI::App app{"Runs the ca32k automaton headless, or live with --view, and writes the screen "
                 "it ends with, a video, a frame sequence or checksums of it."};
    ca32k::add_render_options(app, options);
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        return fail(kUsageExitCode, e.what());
    }
    std::string error = ca32k::check_render_options(app, options);
    if (!error.empty()) {
        return fail(kUsageExitCode, error);
    }
    ca32k::HeadlessRun run = run_for(options);
    if (!ca32k::parse_key_script(options.keys, run.keys, error)) {
        return fail(kUsageExitCode, "--keys: " + error);
    }

    ca32k::RenderOutputs outputs(options);
    if (const int code = outputs.open(error); code != 0) {
        return fail(code, error);
    }
    ca32k::catch_interrupts();
    run.on_generation = [&outputs](std::uint64_t generation) { outputs.at_generation(generation); };
    const ca32k::HeadlessResult result = ca32k::run_headless(run);

    const bool finished = outputs.finish(error);
    if (const int signal_number = ca32k::interrupt_signal(); signal_number != 0) {
        std::fprintf(stderr, "ca32k-render: stopped at generation %llu\n",
                     static_cast<unsigned long long>(result.sweeps));
        if (!finished) {
            fail(kOutputExitCode, error);
        }
        return kSignalExitBase + signal_number;
    }
    if (outputs.failed()) {
        if (!finished) {
            fail(kOutputExitCode, error); // the reason ffmpeg gives, if it was ffmpeg that failed
        }
        return fail(kOutputExitCode, outputs.failure());
    }
    if (!finished) {
        return fail(kOutputExitCode, error);
    }
    if (!result.started) {
        return result.exit_code; // the display could not start: the system has said why
    }
    return write_final_outputs(options, result);
}
