#include "tools/render_outputs.h"

#include "platform/headless/headless_device.h"
#include "platform/screen_files.h"
#include "tools/frame_writer.h"
#include "tools/headless_run.h"
#include "tools/interrupt.h"
#include "tools/program_path.h"
#include "tools/screen_checksum.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace ca32k {

namespace {

constexpr int kOutputExitCode = 1;
constexpr int kUsageExitCode = 2;

bool progress_wanted(const RenderOptions& options) {
    return !options.quiet && !options.view && progress_possible();
}

// The video's path can be written: checked before any sweep. A file already there is left as
// it is until ffmpeg replaces it.
bool check_writable(const std::string& path, bool& created, std::string& error) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    created = fd >= 0;
    if (fd < 0 && errno == EEXIST) {
        fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    }
    if (fd < 0) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    close(fd);
    return true;
}

} // namespace

RenderOutputs::RenderOutputs(const RenderOptions& options)
    : options_(options), per_frame_checksums_(options.checksum && options.every_given),
      progress_(options.generations, progress_wanted(options)) {}

int RenderOutputs::open(std::string& error) {
    if (!options_.video_path.empty()) {
        ffmpeg_ = find_program("ffmpeg");
        if (ffmpeg_.empty()) {
            error = "--video needs ffmpeg, which is not on PATH (Debian package ffmpeg)";
            return kUsageExitCode;
        }
        if (!check_writable(options_.video_path, created_video_file_, error)) {
            return kOutputExitCode;
        }
        // Before any device opens: a broken pipe to ffmpeg is an error of the write, not the
        // end of this program (ffmpeg itself starts with the first frame).
        std::signal(SIGPIPE, SIG_IGN);
    }
    if (!options_.frames_dir.empty() &&
        !prepare_frame_directory(options_.frames_dir, options_.force, error)) {
        return kOutputExitCode;
    }
    return 0;
}

// ffmpeg starts with the first frame, when the screen's size is known.
bool RenderOutputs::start_video(std::string& error) {
    VideoSettings settings;
    settings.path = options_.video_path;
    settings.format = *video_format_for(options_.video_path);
    settings.width = screen_.width * options_.scale;
    settings.height = screen_.height * options_.scale;
    settings.scale = options_.scale;
    settings.fps = options_.fps;
    settings.lossless = options_.lossless;
    if (!video_.start(ffmpeg_, settings, error)) {
        std::remove(options_.video_path.c_str());
        return false;
    }
    video_started_ = true;
    return true;
}

void RenderOutputs::fail(std::uint64_t generation, const std::string& error) {
    failure_ = error;
    throw HeadlessRunStopped{generation};
}

void RenderOutputs::at_generation(std::uint64_t generation) {
    if (interrupt_signal() != 0) {
        throw HeadlessRunStopped{generation};
    }
    progress_.update(generation);
    if (generation % options_.every != 0) {
        return;
    }
    const bool video = !options_.video_path.empty();
    const bool frames = !options_.frames_dir.empty();
    if (!video && !frames && !per_frame_checksums_) {
        return;
    }
    read_screen(screen_.width, screen_.height, screen_.pixels);
    const std::uint64_t index = generation / options_.every;
    std::string error;
    if (video && !video_started_ && !start_video(error)) {
        fail(generation, error);
    }
    if (video) {
        screen_to_rgb(screen_, options_.scale, rgb_);
        if (!video_.write_frame(rgb_, error)) {
            fail(generation, error);
        }
    }
    if (frames) {
        const bool written = options_.scale > 1
                                 ? write_frame_file(options_.frames_dir, index,
                                                    enlarge_screen(screen_, options_.scale), error)
                                 : write_frame_file(options_.frames_dir, index, screen_, error);
        if (!written) {
            fail(generation, error);
        }
    }
    if (per_frame_checksums_) {
        std::printf("%llu %s\n", static_cast<unsigned long long>(generation),
                    screen_sha256(screen_.pixels).c_str());
    }
}

bool RenderOutputs::finish(std::string& error) {
    progress_.finish();
    if (!video_started_) {
        if (created_video_file_) {
            std::remove(options_.video_path.c_str()); // the empty file of the check
        }
        return true;
    }
    video_started_ = false;
    if (!video_.finish(error)) {
        std::remove(options_.video_path.c_str());
        return false;
    }
    return true;
}

} // namespace ca32k
