/*
 * Turns the screens of a run into its video, numbered frames, checksum lines and final files. The
 * order of calls matters: open() before the run, at_generation() during it, finish() once after
 * it, then write_final_screen() and commit(), or commit_video() alone after a signal. An error
 * during the run cannot be returned through the callback, so it is stored and the run is asked to
 * stop; the caller looks at it afterwards. The video, raw and PNG files stay pending until a
 * commit, except for a video whose place is written directly.
 */
#include "tools/render_outputs.h"

#include "control/run_loop.h"
#include "platform/kit/screen_files.h"
#include "platform/pc/graphics.h"
#include "platform/pc/keyboard.h"
#include "tools/interrupt.h"
#include "tools/program_path.h"
#include "tools/screen_checksum.h"
#include "tools/standard_streams.h"

#include <csignal>
#include <cstdio>
#include <new>
#include <sys/stat.h>

namespace ca32k {

namespace {

// open() returns these and render() passes them on as the process's exit code, so they must agree
// with the constants in render_main.cpp.
constexpr int kOutputExitCode = 1;
constexpr int kUsageExitCode = 2;

bool progress_wanted(const RenderOptions& options) {
    return !options.quiet && !options.view && progress_possible();
}

std::string checksum_line(std::uint64_t generation, const FrameView& screen) {
    return std::to_string(generation) + " " + screen_sha256(screen);
}

} // namespace

// yuv420p keeps one colour sample for each 2 x 2 block of pixels, so at an odd scale neighbouring
// cells would share a sample. Scale 1 becomes 2 and 3 becomes 4, while 2 stays. GIF and lossless
// video keep the scale as asked.
int video_scale(const RenderOptions& options) {
    const auto format = video_format_for(options.video_path);
    const bool halved_colour = format && *format != VideoFormat::kGif && !options.lossless;
    return halved_colour && options.scale % 2 != 0 ? options.scale + 1 : options.scale;
}

// A rough figure: a cell costs 1 byte at scale 1 and 2.5 at scale 2, times 0.45 in grey. 101
// colour frames of 64000 cells at scale 2 come to about 16.2 MB.
double estimated_gif_bytes(std::uint64_t frames, std::int64_t cells, int scale, bool grey) {
    const double bytes_a_cell = (1.0 + 1.5 * (scale - 1)) * (grey ? 0.45 : 1.0);
    return static_cast<double>(frames) * static_cast<double>(cells) * bytes_a_cell;
}

// Without --every, --checksum prints the final line alone; the default interval of 1 would
// otherwise add a line for each generation.
RenderOutputs::RenderOutputs(const RenderOptions& options)
    : options_(options), per_frame_checksums_(options.checksum && options.every_given),
      video_scale_(video_scale(options)), progress_(options.generations, progress_wanted(options)),
      report_(options.progress_fd) {}

// Runs on each way out, after finish() too, so abandon() has to accept a video that has ended or
// was never started.
RenderOutputs::~RenderOutputs() {
    video_.abandon();
}

int RenderOutputs::open_video(std::string& error) {
    ffmpeg_ = find_program("ffmpeg");
    if (ffmpeg_.empty()) {
        error = kNoFfmpeg;
        return kUsageExitCode;
    }
    if (!video_place_.find(options_.video_path, error) ||
        (!video_place_.direct() && !video_place_.create_temporary(video_file_, error))) {
        return kOutputExitCode;
    }
    if (video_scale_ != options_.scale && !options_.quiet) {
        std::fprintf(stderr,
                     "ca32k-render: %s is made at scale %d, not %d, so that each cell keeps its "
                     "own colour in the yuv420p that players play (--lossless: exact, at any "
                     "scale)\n",
                     options_.video_path.c_str(), video_scale_, options_.scale);
    }
    return 0;
}

// Comes before the run, so a bad path or a missing ffmpeg is reported before any sweep is
// computed. For --raw and --png it just settles the place; their contents are written by
// write_final_screen(). Returns 0 or an exit code with the message in error.
int RenderOutputs::open(std::string& error) {
    if (!options_.video_path.empty()) {
        if (const int code = open_video(error); code != 0) {
            return code;
        }
    }
    if (!options_.frames_dir.empty() && !frames_.open(options_.frames_dir, options_.force, error)) {
        return kOutputExitCode;
    }
    if (!options_.raw_path.empty() && !raw_place_.find(options_.raw_path, error)) {
        return kOutputExitCode;
    }
    if (!options_.png_path.empty() && !png_place_.find(options_.png_path, error)) {
        return kOutputExitCode;
    }
    return 0;
}

// Until the first at_generation() has set the painted area, this gives the whole screen even with
// --crop.
FrameView RenderOutputs::shown(const FrameView& screen) const {
    return options_.crop && painted_ ? crop_view(screen, *painted_) : screen;
}

// Only when the run's length is known: not for --view without --generations.
void RenderOutputs::tell_of_a_large_gif(const FrameView& picture) const {
    if (options_.quiet || !painted_ || (options_.view && !options_.generations_given)) {
        return;
    }
    // The 1 is for generation 0: 100 generations with --every 30 give frames at 0, 30, 60 and 90,
    // which is 100 / 30 + 1 = 4.
    const std::uint64_t frames = options_.generations / options_.every + 1;
    const double bytes = estimated_gif_bytes(
        frames, std::int64_t{painted_->width} * painted_->height, options_.scale, options_.grey);
    if (bytes > kLargeGifBytes) {
        std::fprintf(stderr,
                     "ca32k-render: %s will be about %.0f MB (%llu frames of %dx%d); an .mp4 or "
                     ".webm of it is far smaller\n",
                     options_.video_path.c_str(), bytes / 1e6,
                     static_cast<unsigned long long>(frames), picture.width * options_.scale,
                     picture.height * options_.scale);
    }
}

// ffmpeg starts with the first frame, when the screen's size is known.
bool RenderOutputs::start_video(std::string& error) {
    const FrameView picture = shown(screen_.view());
    VideoSettings settings;
    settings.path = options_.video_path;
    settings.output_fd = video_file_.fd();
    settings.format = *video_format_for(options_.video_path);
    // The size is fixed here for the whole video, so write_frames() must use the same crop and
    // video_scale_ for each picture it sends.
    settings.width = picture.width * video_scale_;
    settings.height = picture.height * video_scale_;
    settings.fps = options_.fps;
    settings.lossless = options_.lossless;
    settings.quality = video_quality_for(options_.quality);
    if (settings.format == VideoFormat::kGif) {
        tell_of_a_large_gif(picture);
    }
    if (!video_.start(ffmpeg_, settings, error)) {
        return false;
    }
    video_started_ = true;
    return true;
}

// The run stops here; a write cut short by Ctrl+C is no failure.
bool RenderOutputs::fail(const std::string& error) {
    // Returns false so that a caller can report and return in one statement. After a signal
    // failure_ is left as it was, and the run is still asked to stop.
    if (interrupt_signal() == 0) {
        failure_ = error;
    }
    request_stop();
    return false;
}

bool RenderOutputs::write_frames(std::uint64_t generation) {
    const bool video = !options_.video_path.empty();
    const bool frames = !options_.frames_dir.empty();
    // The outputs of this generation all read this one copy, so they show the same screen.
    copy_screen(screen_frame(), screen_);
    std::string error;
    if (video && !video_started_ && !start_video(error)) {
        return fail(error);
    }
    if (video) {
        screen_to_rgb(shown(screen_.view()), video_scale_, rgb_);
        if (!video_.write_frame(rgb_, error)) {
            return fail(error);
        }
    }
    if (frames) {
        // at_generation() lets through multiples of the interval alone, so the division numbers
        // the files without gaps: with --every 5, generations 0, 5 and 10 become 0, 1 and 2.
        if (!frames_.write(generation / options_.every, shown(screen_.view()), options_.scale,
                           error)) {
            return fail(error);
        }
    }
    // Taken from the whole screen, so --crop and --scale do not change the checksums.
    if (per_frame_checksums_ && !print_line(checksum_line(generation, screen_.view()))) {
        return fail(standard_output_error());
    }
    return true;
}

void RenderOutputs::at_generation(std::uint64_t generation) {
    if (interrupt_signal() != 0) {
        request_stop();
        return;
    }
    // Worked out once, at the first call, and then kept, so the cropped pictures do not change
    // size in the middle of a video.
    if (!painted_) {
        const FrameView screen = screen_frame();
        painted_ = painted_area(compute_window(), screen.width, screen.height);
    }
    // Updated before the interval is tested, so progress moves on with generations that write no
    // frame.
    progress_.update(generation);
    report_.update(generation);
    if (generation % options_.every != 0) {
        return;
    }
    if (options_.video_path.empty() && options_.frames_dir.empty() && !per_frame_checksums_) {
        return;
    }
    // The result can be ignored, because fail() has already stored the error and asked the run to
    // stop. Running out of memory is caught here and ends the run the same way.
    try {
        write_frames(generation);
    } catch (const std::bad_alloc&) {
        keep_video_ = false; // nothing half-made is left
        failure_ = "out of memory at generation " + std::to_string(generation);
        request_stop();
    }
}

// Call this once: it clears video_started_, and a further call would take the first branch and
// remove the file. True means that ending the video brought no new error, not that a video exists.
bool RenderOutputs::finish(std::string& error) {
    progress_.finish();
    if (!video_started_) {
        video_file_.remove();
        return true;
    }
    video_started_ = false;
    if (!keep_video_) {
        video_.abandon();
        video_file_.remove();
        return true;
    }
    if (!video_.finish(error)) {
        video_file_.remove(); // ours alone: a file that was at the path stays as it was
        return false;
    }
    // ffmpeg can report success and still leave an empty file, which must not replace an old one.
    // A direct place has no temporary file to measure.
    struct stat written = {};
    if (!video_place_.direct() && fstat(video_file_.fd(), &written) == 0 && written.st_size == 0) {
        video_file_.remove();
        error = "ffmpeg reported " + options_.video_path + " done but wrote nothing into it";
        return false;
    }
    video_finished_ = true;
    return true;
}

// Writes pending files and puts none in place. The raw file holds the whole screen, while the PNG
// follows --crop and --scale.
bool RenderOutputs::write_final_screen(const FrameView& screen, std::string& error) {
    if (!options_.raw_path.empty() &&
        !raw_place_.write_pending(raw_screen_bytes(screen), raw_file_, error)) {
        return false;
    }
    if (!options_.png_path.empty()) {
        std::vector<unsigned char> bytes;
        if (!encode_png_at_scale(shown(screen), options_.scale, bytes, error)) {
            error = "cannot write " + options_.png_path + ": " + error;
            return false;
        }
        if (!png_place_.write_pending(bytes, png_file_, error)) {
            return false;
        }
    }
    return true;
}

bool RenderOutputs::commit_video(std::string& error) {
    // Having no finished or pending video counts as success, so callers need not ask first whether
    // a video was wanted.
    return !video_finished_ || !video_file_.pending() || video_file_.commit(error);
}

bool RenderOutputs::commit(std::string& error) {
    // Commits the video, then the raw file, then the PNG, and stops at the first failure; those
    // already committed stay in place.
    return commit_video(error) && (!raw_file_.pending() || raw_file_.commit(error)) &&
           (!png_file_.pending() || png_file_.commit(error));
}

} // namespace ca32k
