// ca32k-render: runs the system headless, or live in a window, and writes what it showed: the
// final screen, a video, a frame sequence, checksums and speed figures.
#include "platform/headless/key_script.h"
#include "platform/kit/standard_descriptors.h"
#include "platform/select/device_select.h"
#include "run/headless_run.h"
#include "tools/batch_run.h"
#include "tools/interrupt.h"
#include "tools/program_path.h"
#include "tools/render_options.h"
#include "tools/render_outputs.h"
#include "tools/screen_checksum.h"
#include "tools/standard_streams.h"

#include <CLI/CLI.hpp>

#include <csignal>
#include <cstdio>
#include <new>
#include <string>

namespace {

// The footer text in render_options.cpp spells these codes out for the user, so a change here has
// to be made there too.
constexpr int kOutputExitCode = 1;
constexpr int kUsageExitCode = 2;
// A run stopped by signal N ends with 128 + N: SIGINT is 2, giving 130, and SIGTERM is 15, giving
// 143.
constexpr int kSignalExitBase = 128;

// Hands back the code it was given, so a caller can print and return in one statement. Some
// callers want the message alone and drop the value.
int fail(int code, const std::string& message) {
    std::fprintf(stderr, "ca32k-render: %s\n", message.c_str());
    return code;
}

ca32k::HeadlessRun run_for(const ca32k::RenderOptions& options) {
    ca32k::HeadlessRun run;
    run.generations = options.generations;
    run.arguments = {"/V" + std::to_string(options.mode), "/R" + std::to_string(options.seed),
                     "/W" + options.window};
    if (options.grey) {
        run.arguments.emplace_back("/G");
    }
    if (options.view) {
        run.view = ca32k::open_display_device;
        run.step_key = true;
        run.rate = options.rate;
        run.until_end = !options.generations_given;
    }
    return run;
}

// The format reaches snprintf as a variable, so each caller has to match its values to the format
// by hand, hence the casts to unsigned long long. Text beyond 255 characters is cut off.
std::string bench_figures(const char* format, auto... values) {
    char line[256];
    std::snprintf(line, sizeof line, format, values...);
    return line;
}

// Returns whether the lines could be printed, not whether there was anything to measure.
bool print_bench(const ca32k::HeadlessResult& result) {
    const double seconds = std::chrono::duration<double>(result.system_time).count();
    // Cell updates over the whole run. Both factors become double first, so a long run cannot
    // overflow an integer product.
    const double cells =
        static_cast<double>(result.window_cells) * static_cast<double>(result.sweeps);
    // Keeps the divisions below away from zero, for a run stopped before its first sweep or one
    // too short for the clock to see.
    if (result.sweeps == 0 || seconds <= 0 || cells <= 0) {
        return ca32k::print_line("bench: no sweep ran");
    }
    // For example, 100 sweeps of 64000 cells in 0.032 s are 3125.0 generations a second and
    // 0.032e9 / 6400000 = 5.00 ns per cell.
    bool printed = ca32k::print_line(bench_figures(
        "bench: %llu generations of %llu cells in %.3f s: %.1f generations a second, %.2f ns per "
        "cell",
        static_cast<unsigned long long>(result.sweeps),
        static_cast<unsigned long long>(result.window_cells), seconds,
        static_cast<double>(result.sweeps) / seconds, seconds * 1e9 / cells));
    const double wall_seconds = std::chrono::duration<double>(result.wall_time).count();
    if (wall_seconds > 0) {
        // The print stands before "&& printed" so that this line is still attempted after the
        // first one failed, while that failure is kept in the result.
        printed = ca32k::print_line(bench_figures(
                      "bench: with the device: %.1f generations a second in %.3f s",
                      static_cast<double>(result.sweeps) / wall_seconds, wall_seconds)) &&
                  printed;
    }
    return printed;
}

// A write of the final outputs that failed, or that Ctrl+C cut short (a FIFO nobody read): the
// video is kept as after any stop by a signal, the final screen is not.
int output_failed(ca32k::RenderOutputs& outputs, const std::string& error) {
    // After a signal the caller's error is dropped and the exit code is 128 + N, even if keeping
    // the video fails as well.
    if (const int signal_number = ca32k::interrupt_signal(); signal_number != 0) {
        std::fputs("ca32k-render: stopped before the final screen was written\n", stderr);
        std::string commit_error;
        if (!outputs.commit_video(commit_error)) {
            fail(kOutputExitCode, commit_error);
        }
        return kSignalExitBase + signal_number;
    }
    return fail(kOutputExitCode, error);
}

// The final screen's files and lines, after a run that was not stopped early. Every output is
// put in place only once all of them have been written.
int write_final_outputs(const ca32k::RenderOptions& options, ca32k::RenderOutputs& outputs,
                        const ca32k::HeadlessResult& result) {
    const ca32k::FrameView screen = result.screen.view();
    std::string error;
    if (!outputs.write_final_screen(screen, error)) {
        return output_failed(outputs, error);
    }
    // Printing comes before the commit, so a closed pipe on standard output is noticed while the
    // new files are still pending.
    if (options.checksum && !ca32k::print_line("final " + std::to_string(result.sweeps) + " " +
                                               ca32k::screen_sha256(screen))) {
        return output_failed(outputs, ca32k::standard_output_error());
    }
    if (options.bench && !print_bench(result)) {
        return output_failed(outputs, ca32k::standard_output_error());
    }
    if (!outputs.commit(error)) {
        return output_failed(outputs, error);
    }
    return 0;
}

int render(int argc, char** argv) {
    ca32k::RenderOptions options;
    CLI::App app{"Runs the ca32k automaton headless, or live with --view, and writes the screen "
                 "it ends with, a video, a frame sequence or checksums of it."};
    ca32k::add_render_options(app, options);
    // Looks at the raw arguments, because after parsing an option name swallowed as a file name
    // can no longer be told from a real one.
    std::string error = ca32k::check_option_values(argc, argv);
    if (!error.empty()) {
        return fail(kUsageExitCode, error);
    }
    // The help and version exceptions derive from ParseError in CLI11, so they have to be caught
    // first; otherwise --help would end as a usage error.
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        return fail(kUsageExitCode, e.what());
    }
    error = ca32k::check_render_options(app, options);
    if (!error.empty()) {
        return fail(kUsageExitCode, error);
    }
    ca32k::HeadlessRun run = run_for(options);
    // Parsed before the test for outputs, so a bad key list is a usage error even when nothing was
    // asked for.
    if (!ca32k::parse_key_script(options.keys, run.keys, error)) {
        return fail(kUsageExitCode, "--keys: " + error);
    }
    if (!ca32k::any_output(options)) {
        std::fputs("ca32k-render: nothing to write; choose --png FILE, --raw FILE, --checksum, "
                   "--video FILE, --frames DIR, --view or --bench (--help says more)\n",
                   stderr);
        return 0;
    }

    ca32k::catch_interrupts();
    if (options.batch) {
        // Looked for once, before any seed is started. The batch then returns ahead of
        // RenderOutputs, so this process opens no outputs of its own.
        if (!options.video_path.empty() && ca32k::find_program("ffmpeg").empty()) {
            return fail(kUsageExitCode, ca32k::kNoFfmpeg);
        }
        return ca32k::run_batch(options);
    }
    ca32k::RenderOutputs outputs(options);
    if (const int code = outputs.open(error); code != 0) {
        return fail(code, error);
    }
    // The callback holds a reference to outputs, so it may be called only while outputs exists;
    // run_headless is over before that ends.
    run.on_generation = [&outputs](std::uint64_t generation) { outputs.at_generation(generation); };
    const ca32k::HeadlessResult result = ca32k::run_headless(run);

    // Comes first whatever ended the run, because both the signal path and the final commit need
    // the video's end settled.
    const bool finished = outputs.finish(error);
    // Tested before failed(), so a stop by signal decides the exit code even if a write went wrong
    // too.
    if (const int signal_number = ca32k::interrupt_signal(); signal_number != 0) {
        std::fprintf(stderr, "ca32k-render: stopped at generation %llu\n",
                     static_cast<unsigned long long>(result.sweeps));
        if (!finished || !outputs.commit_video(error)) {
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
    // Returning here leaves the pending outputs uncommitted.
    if (!result.started) {
        return result.exit_code; // the display could not start: the system has said why
    }
    return write_final_outputs(options, outputs, result);
}

} // namespace

int main(int argc, char** argv) {
    // POSIX gives a newly opened file the lowest free descriptor. With descriptor 1 closed, an
    // output file opened later could take that number and receive the printed lines.
    if (!ca32k::open_missing_standard_streams()) {
        return kOutputExitCode;
    }
    // A closed pipe or a file size limit is an error of the write it ends, reported as such.
    std::signal(SIGPIPE, SIG_IGN);
    // Once ignored, these signals let the write return EPIPE or EFBIG, where their default action
    // would end the process on the spot.
    std::signal(SIGXFSZ, SIG_IGN);
    int code = kOutputExitCode;
    try {
        code = render(argc, argv);
    } catch (const std::bad_alloc&) {
        code = fail(kOutputExitCode, "out of memory");
    }
    std::string error;
    // Output still buffered may fail to be written here, which turns a 0 into 1. An earlier
    // failure keeps its own code, and the stream is closed in either case.
    if (!ca32k::close_standard_output(error) && code == 0) {
        code = fail(kOutputExitCode, error);
    }
    return code;
}
