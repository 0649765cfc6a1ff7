/*
 * Declares the command line to CLI11 and checks it in three stages. check_option_values reads the
 * raw arguments, the validators given to CLI11 judge single values during parsing, and
 * check_render_options then tests combinations. That last stage also fills in fields that parsing
 * leaves alone, such as the seeds and the flags telling a typed value from a default, so the
 * options are complete only after it. The two check functions report a problem as a message and
 * success as an empty string. Help text is built here too, partly from the table of settings
 * shared with ca32k.
 */
#include "tools/render_options.h"

#include "platform/pc/pace.h"
#include "platform/pc/settings.h"
#include "tools/interrupt.h"
#include "tools/seed_list.h"
#include "tools/video_encoder.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace ca32k {

namespace {

// The help texts write these limits out as numbers, so they have to be changed together with them.
constexpr int kLargestFps = 120;
constexpr int kLargestScale = 8;

// A window factor as the display program's /W reads it: plain decimal, finite, 0 or more.
bool valid_window_text(const std::string& text) {
    // The character test comes first because strtod also takes "inf", "nan", hexadecimal and
    // leading blanks.
    if (text.empty() || text.find_first_not_of("0123456789.eE+-") != std::string::npos) {
        return false;
    }
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // The whole text has to be consumed, so "1e", where strtod stops before the e, is refused. A
    // plus sign is refused in front but allowed in an exponent, as in "1e+2". The value must also
    // fit a float: "1e39" is finite as a double but overflows to infinity in strtof.
    return *end == '\0' && std::isfinite(value) && value >= 0.0 && text[0] != '+' &&
           std::isfinite(std::strtof(text.c_str(), nullptr));
}

// A rate as CA32K_RATE takes it (parse_rate), which goes on to CLI11 as its value in full
// ("%.17g"; flat out 0).
CLI::Validator rate_grammar() {
    // An empty return means the value is accepted. The text is taken by reference and rewritten,
    // which works because --rate registers this with transform.
    return CLI::Validator(
        [](std::string& text) -> std::string {
            const std::optional<double> rate = parse_rate(text);
            if (!rate) {
                return "'" + text + "' is not " + std::string(setting("CA32K_RATE").other);
            }
            char value[32];
            // 17 significant digits read back as the same double, and the longest such text, about
            // 24 characters, fits the buffer.
            std::snprintf(value, sizeof value, "%.17g", *rate);
            text = value;
            return {};
        },
        "");
}

// A count in plain decimal digits. CLI11 would read -1 into an unsigned as 2^64 - 1.
CLI::Validator whole_number(std::uint64_t least) {
    // The bound is captured by value because CLI11 keeps the validator long after this function
    // has returned.
    return CLI::Validator(
        [least](std::string& text) -> std::string {
            std::uint64_t value = 0;
            // For an unsigned type from_chars takes no sign and no leading blank, so "-1" fails at
            // once. "12x" stops short of the end, and 18446744073709551616, which is 2^64, sets
            // the out of range status. With a least value of 1, "0" parses but is still refused.
            const auto [end, status] =
                std::from_chars(text.data(), text.data() + text.size(), value);
            if (text.empty() || status != std::errc{} || end != text.data() + text.size() ||
                value < least) {
                return "'" + text + "' is not a whole number of " + std::to_string(least) +
                       " or more";
            }
            return {};
        },
        "");
}

constexpr const char* kFooterKeys =
    "With --view: Esc ends the run, G or g switches between colour and grey and starts a new\n"
    "pattern, any other key starts a new pattern, Pause holds the run and '.' then steps one\n"
    "generation; F11 switches between full screen and a window, F12 saves a screenshot,\n"
    "F9 prints the command that makes the screen again.\n"
    "Ctrl+C (or any signal that would end it) stops a render cleanly: the video and frames\n"
    "written so far stay valid. A run that fails puts no output in place of an old file.\n";
// Written out by hand from the constants in render_main.cpp; 130 and 143 are 128 plus the numbers
// of SIGINT and SIGTERM.
constexpr const char* kFooterExitCodes =
    "Exit codes: 0 done, 1 an output could not be written (standard output included, a closed\n"
    "pipe too) or out of memory, 2 a bad option or no ffmpeg, 130 stopped by Ctrl+C (143 by\n"
    "SIGTERM, 128 + N by signal N). A batch (--seed A-B) ends with its first failed seed's.";
constexpr std::size_t kFooterWidth = 88; // as the lines above

// "A", "A and B", "A, B and C": ca32k's settings that ca32k-render reads as `use` says.
std::string settings_read(RenderUse use) {
    std::vector<std::string_view> names;
    for (const Setting& entry : kSettings) {
        if (entry.ca32k && entry.render == use) {
            names.push_back(entry.name);
        }
    }
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // The test for the first name comes before the test for the last, so a single name gets no
        // separator. With three names the separators are "", ", " and " and ".
        text.append(i == 0 ? "" : i + 1 == names.size() ? " and " : ", ").append(names[i]);
    }
    return text;
}

// The keys, the settings it shares with ca32k (from the table of platform/pc/settings.h) and
// the exit codes.
std::string render_footer() {
    std::string settings =
        "Settings, as for ca32k (ca32k --help): " + settings_read(RenderUse::always);
    // The part about --view is left out when no setting in the table is marked for it, so the
    // sentence does not end in an empty list.
    if (const std::string with_view = settings_read(RenderUse::with_view); !with_view.empty()) {
        settings += "; with --view " + with_view;
    }
    return kFooterKeys + wrap_text("", settings + ".", 0, kFooterWidth) + kFooterExitCodes;
}

// Tells a typed value from a default: "--fps 30" counts as given although 30 is the default. The
// count means something only after parsing.
bool given(const CLI::App& app, const char* name) {
    return app.count(name) > 0;
}

// These must match the names registered below. An option whose value may rightly begin with '-',
// such as --seed with -5, must stay out of the list, or check_option_values would refuse it.
constexpr const char* kOptionsWithNames[] = {"--raw", "--png", "--video", "--frames", "--keys"};

} // namespace

// CLI11 keeps references to the fields and writes into them while parsing, so the options must
// live at least as long as the app. The empty descriptions on the validators keep CLI11 from
// adding its own range text to help that already states the range.
void add_render_options(CLI::App& app, RenderOptions& options) {
    app.set_version_flag("--version", kRenderVersion);
    app.add_option("--mode", options.mode,
                   "video mode as in the menu: 1 320x200, 2 640x480, 3 800x600 (default 1)")
        ->type_name("N")
        ->check(CLI::Range(1, 3).description(""));
    // Kept as text because a range or list is no number; check_render_options turns it into seeds.
    app.add_option("--seed", options.seed_text,
                   "random seed, as /R gives it (-32768 to 65535, default 1); a range A-B or a "
                   "list A,B,... renders each seed, one process a seed (--jobs)")
        ->type_name("N");
    // Also kept as text, so that /W later receives exactly what was typed. valid_window_text
    // judges it after parsing.
    app.add_option("--window", options.window,
                   "window factor, as /W gives it (0 or more, default 0; 1 and above act as 0.9)")
        ->type_name("F");
    app.add_flag("--gray,--grey", options.grey, "start in grey, as /G does");
    app.add_option("--generations", options.generations,
                   "stop once N sweeps have completed (0: the first seeded pattern); default 100, "
                   "with --view no limit")
        ->type_name("N")
        ->check(whole_number(0));
    app.add_option("--keys", options.keys,
                   "keystrokes as N:KEY,... each due once N sweeps have completed; one is taken "
                   "a sweep, and at most 15 can wait (the keyboard buffer, as on the PC)")
        ->type_name("LIST");
    app.add_option("--raw", options.raw_path,
                   "write the final screen as 16-bit little-endian values")
        ->type_name("FILE");
    app.add_option("--png", options.png_path, "write the final screen as an RGB PNG")
        ->type_name("FILE");
    app.add_flag("--checksum", options.checksum,
                 "print the SHA-256 of the final screen as --raw writes it; with --every, of "
                 "each frame too");
    app.add_option("--video", options.video_path,
                   "write the run as a video through ffmpeg: .mp4 (H.264), .webm (VP9) or .gif")
        ->type_name("FILE");
    app.add_option("--fps", options.fps, "frames a second of the video (1 to 120, default 30)")
        ->type_name("N")
        ->check(CLI::Range(1, kLargestFps).description(""));
    // The least value is 1 because RenderOutputs takes the generation modulo this number and
    // divides by it.
    app.add_option("--every", options.every,
                   "one frame every K generations, from generation 0 (default 1)")
        ->type_name("K")
        ->check(whole_number(1));
    app.add_option("--scale", options.scale,
                   "enlarge video, frames and PNG N times, each pixel an N x N square (1 to 8)")
        ->type_name("N")
        ->check(CLI::Range(1, kLargestScale).description(""));
    app.add_flag("--lossless", options.lossless,
                 "encode the video with every pixel exact (.mp4 or .webm)");
    app.add_option("--quality", options.quality,
                   "the video's quality: low, medium (default: small enough to share, every cell "
                   "still shown) or high (.mp4 or .webm)")
        ->type_name("Q")
        ->check(CLI::IsMember({"low", "medium", "high"}).description(""));
    app.add_flag("--crop", options.crop,
                 "video, frames and PNG of the painted part alone: the window and its mirror "
                 "images (the rest stays dark)");
    app.add_option("--frames", options.frames_dir,
                   "write numbered PNGs frame-000000.png, ... into DIR, created if missing")
        ->type_name("DIR");
    app.add_flag("--force", options.force, "replace the frames already in the --frames DIR");
    app.add_flag("--view", options.view,
                 "show the run live in a window or the terminal, as the display program does");
    // This needs transform and not check: the text that rate_grammar rewrites has to be the one
    // converted to a double, or "max" would reach the conversion as a word.
    app.add_option("--rate", options.rate,
                   "generations a second for --view, " + rate_range_text() + ", or max (default " +
                       rate_text(kViewRate) + ")")
        ->type_name("G")
        ->transform(rate_grammar());
    app.add_flag(
        "--bench", options.bench,
        "print generations a second and ns per cell of the sweeps of the run, and generations a "
        "second with the display and pace included");
    // Typing 0 is refused, although the field's default is 0, because validators run on typed
    // values. The 1024 in the help text does not follow kMostForwarded by itself.
    app.add_option("--jobs", options.jobs,
                   "seeds of a batch rendered at once, one process each (1 to 1024, default: the "
                   "cores)")
        ->type_name("N")
        ->check(CLI::Range(1, kMostForwarded).description(""));
    // An empty group name hides the option from the help. Negative numbers are refused, so -1 can
    // go on meaning that none was given.
    app.add_option("--progress-fd", options.progress_fd)->group("")->check(CLI::NonNegativeNumber);
    app.add_flag("--quiet", options.quiet, "no progress bar on standard error");
    app.footer(render_footer());
}

std::string check_option_values(int argc, const char* const* argv) {
    // Stops one short of the end because each option is compared with its follower; an option that
    // comes last without a value is left for CLI11 to report.
    for (int i = 1; i + 1 < argc; ++i) {
        const std::string_view option = argv[i];
        if (option == "--") {
            break;
        }
        const bool takes_a_name =
            std::find(std::begin(kOptionsWithNames), std::end(kOptionsWithNames), option) !=
            std::end(kOptionsWithNames);
        const std::string value = argv[i + 1];
        // The option has to match in full, so "--png=-x.png" passes, as the message suggests. A
        // lone "-" is refused as well.
        if (takes_a_name && value.starts_with("-")) {
            return std::string(option) + ": '" + value +
                   "' is an option, not a value (a name that begins with '-' is given as " +
                   std::string(option) + "=NAME or ./NAME)";
        }
    }
    return {};
}

// Options that merely shape an output, such as --scale or --keys, do not count. --bench and --view
// do, although they write no file.
bool any_output(const RenderOptions& options) {
    return !options.raw_path.empty() || !options.png_path.empty() || options.checksum ||
           !options.video_path.empty() || !options.frames_dir.empty() || options.view ||
           options.bench;
}

// A batch writes a file (or frame directory) a seed: each name has its %d.
std::string check_batch(const CLI::App& app, const RenderOptions& options) {
    if (!options.batch) {
        return given(app, "--jobs") ? "--jobs needs several seeds: --seed A-B or A,B,..." : "";
    }
    if (options.view) {
        return "--view shows one run: give --seed one seed";
    }
    // Pairs each option with a pointer to its path, so the message can name the option at fault.
    // An empty path means the option was not used and is skipped.
    const std::pair<const char*, const std::string*> named[] = {{"--raw", &options.raw_path},
                                                                {"--png", &options.png_path},
                                                                {"--video", &options.video_path},
                                                                {"--frames", &options.frames_dir}};
    for (const auto& [option, path] : named) {
        // With one plain name the seeds would all write to the same place. Given "out-%d.png",
        // seed 3 writes out-3.png.
        if (!path->empty() && !is_seed_pattern(*path)) {
            return std::string(option) + ": '" + *path +
                   "' needs exactly one %d (and no other %), which each seed's number replaces";
        }
    }
    return {};
}

// Besides checking, this stores the given flags and the seeds that run_for, run_batch and
// RenderOutputs rely on. It has to run after parsing and before any of them, and it stops at the
// first problem.
std::string check_render_options(const CLI::App& app, RenderOptions& options) {
    options.generations_given = given(app, "--generations");
    options.every_given = given(app, "--every");
    options.fps_given = given(app, "--fps");
    options.scale_given = given(app, "--scale");
    options.quality_given = given(app, "--quality");
    SeedList seeds;
    std::string error;
    if (!parse_seed_list(options.seed_text, seeds, error)) {
        return "--seed: " + error;
    }
    options.seeds = seeds.seeds;
    options.batch = seeds.batch;
    // front() needs a list with at least one seed, so parse_seed_list must not succeed with an
    // empty one.
    options.seed = seeds.seeds.front();
    if (!valid_window_text(options.window)) {
        return "--window: '" + options.window + "' is not a finite number of 0 or more";
    }
    const bool video = given(app, "--video");
    const bool frames = given(app, "--frames");
    // An option typed with an empty value counts as given, but an empty path means "not asked for"
    // elsewhere. Without these four tests such an output would be dropped without a word.
    if (video && options.video_path.empty()) {
        return "--video: the file name is empty";
    }
    if (frames && options.frames_dir.empty()) {
        return "--frames: the directory name is empty";
    }
    if (given(app, "--raw") && options.raw_path.empty()) {
        return "--raw: the file name is empty";
    }
    if (given(app, "--png") && options.png_path.empty()) {
        return "--png: the file name is empty";
    }
    // RenderOutputs::start_video later dereferences the format without testing it and relies on
    // this check.
    if (video && !video_format_for(options.video_path)) {
        return "--video: '" + options.video_path +
               "' does not end in .mp4, .webm or .gif, the formats it can write";
    }
    if (given(app, "--fps") && !video) {
        return "--fps needs --video";
    }
    if (options.lossless && !video) {
        return "--lossless needs --video";
    }
    // --lossless without --video has been refused above, so the path is known to have a format
    // here.
    if (options.lossless && video_format_for(options.video_path) == VideoFormat::kGif) {
        return "--lossless: a GIF holds at most 256 colours a frame; use .mp4 or .webm";
    }
    if (options.quality_given && !video) {
        return "--quality needs --video";
    }
    if (options.quality_given && options.lossless) {
        return "--quality: --lossless keeps every pixel exact already";
    }
    if (options.quality_given && video_format_for(options.video_path) == VideoFormat::kGif) {
        return "--quality: a GIF has no quality setting; use .mp4 or .webm";
    }
    // --raw and --checksum are missing from this test because they take the whole screen,
    // uncropped and at its own size; the same holds for --scale below.
    if (options.crop && !video && !frames && options.png_path.empty()) {
        return "--crop needs --video, --frames or --png";
    }
    // --checksum counts here because together with --every it prints a line for each chosen frame
    // and not just the last.
    if (options.every_given && !video && !frames && !options.checksum) {
        return "--every needs --video, --frames or --checksum";
    }
    if (given(app, "--scale") && !video && !frames && options.png_path.empty()) {
        return "--scale needs --video, --frames or --png";
    }
    if (options.force && !frames) {
        return "--force needs --frames";
    }
    if (given(app, "--rate") && !options.view) {
        return "--rate needs --view";
    }
    if (options.view && given(app, "--keys")) {
        return "--keys cannot be used with --view: the keys come from the keyboard there";
    }
    // With 0 sweeps there is nothing to divide by. The default of 100 needs no test.
    if (options.bench && options.generations_given && options.generations == 0) {
        return "--bench needs at least one generation";
    }
    return check_batch(app, options);
}

} // namespace ca32k
