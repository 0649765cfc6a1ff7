#include "tools/video_encoder.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace ca32k {

namespace {

// GIF's palette pass: a palette of the frame's own colours for each frame, so nothing needs to
// be held back until the end, and no dithering, so each cell stays one colour.
constexpr const char* kGifPaletteFilter =
    "split[a][b];[a]palettegen=stats_mode=single:reserve_transparent=0[p];"
    "[b][p]paletteuse=new=1:dither=none";

bool ends_with_ignoring_case(const std::string& text, const std::string& ending) {
    if (text.size() < ending.size()) {
        return false;
    }
    return std::equal(ending.begin(), ending.end(), text.end() - ending.size(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) ==
               std::tolower(static_cast<unsigned char>(b));
    });
}

const char* chroma_format(const VideoSettings& settings) {
    return settings.scale % 2 == 0 ? "yuv420p" : "yuv444p";
}

std::vector<std::string> encoder_arguments(const VideoSettings& settings) {
    switch (settings.format) {
    case VideoFormat::kMp4:
        if (settings.lossless) {
            return {"-c:v", "libx264rgb", "-qp", "0", "-pix_fmt", "rgb24", "-f", "mp4"};
        }
        return {"-c:v",      "libx264",    "-preset",  "medium",
                "-crf",      "18",         "-pix_fmt", chroma_format(settings),
                "-movflags", "+faststart", "-f",       "mp4"};
    case VideoFormat::kWebm:
        if (settings.lossless) {
            return {"-c:v",    "libvpx-vp9", "-lossless", "1", "-pix_fmt", "gbrp",
                    "-row-mt", "1",          "-cpu-used", "4", "-f",       "webm"};
        }
        return {"-c:v",    "libvpx-vp9", "-crf",      "30",
                "-b:v",    "0",          "-pix_fmt",  chroma_format(settings),
                "-row-mt", "1",          "-cpu-used", "4",
                "-f",      "webm"};
    case VideoFormat::kGif:
        return {"-vf", kGifPaletteFilter, "-loop", "0", "-f", "gif"};
    }
    return {};
}

std::string exit_description(int status) {
    if (WIFEXITED(status)) {
        return "exit status " + std::to_string(WEXITSTATUS(status));
    }
    if (WIFSIGNALED(status)) {
        return "ended by signal " + std::to_string(WTERMSIG(status));
    }
    return "status " + std::to_string(status);
}

} // namespace

std::optional<VideoFormat> video_format_for(const std::string& path) {
    if (ends_with_ignoring_case(path, ".mp4")) {
        return VideoFormat::kMp4;
    }
    if (ends_with_ignoring_case(path, ".webm")) {
        return VideoFormat::kWebm;
    }
    if (ends_with_ignoring_case(path, ".gif")) {
        return VideoFormat::kGif;
    }
    return std::nullopt;
}

std::vector<std::string> ffmpeg_arguments(const VideoSettings& settings) {
    std::vector<std::string> arguments = {"-hide_banner",
                                          "-loglevel",
                                          "error",
                                          "-nostdin",
                                          "-y",
                                          "-f",
                                          "rawvideo",
                                          "-pix_fmt",
                                          "rgb24",
                                          "-video_size",
                                          std::to_string(settings.width) + "x" +
                                              std::to_string(settings.height),
                                          "-framerate",
                                          std::to_string(settings.fps),
                                          "-i",
                                          "pipe:0"};
    const std::vector<std::string> encoder = encoder_arguments(settings);
    arguments.insert(arguments.end(), encoder.begin(), encoder.end());
    arguments.push_back("file:" + settings.path);
    return arguments;
}

VideoEncoder::~VideoEncoder() {
    if (child_ > 0) {
        std::string ignored;
        finish(ignored);
    }
}

bool VideoEncoder::start(const std::string& ffmpeg, const VideoSettings& settings,
                         std::string& error) {
    path_ = settings.path;
    // A broken pipe (ffmpeg gone) must come back as an error of the write, not end this program.
    // A handler already there (a device's, which restores the terminal) is left in place.
    struct sigaction current = {};
    if (sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) {
        std::signal(SIGPIPE, SIG_IGN);
    }
    int pipe_ends[2];
    if (pipe2(pipe_ends, O_CLOEXEC) != 0) {
        error = std::string("cannot start ffmpeg: ") + std::strerror(errno);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_ends[0], STDIN_FILENO);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGTERM);
    sigset_t no_mask;
    sigemptyset(&no_mask);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes, &no_mask);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK |
                                              POSIX_SPAWN_SETPGROUP);

    std::vector<std::string> arguments = ffmpeg_arguments(settings);
    arguments.insert(arguments.begin(), "ffmpeg");
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    const int status =
        posix_spawn(&child_, ffmpeg.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    close(pipe_ends[0]);
    if (status != 0) {
        child_ = -1;
        close(pipe_ends[1]);
        error = "cannot start " + ffmpeg + ": " + std::strerror(status);
        return false;
    }
    input_ = pipe_ends[1];
    return true;
}

bool VideoEncoder::write_frame(const std::vector<unsigned char>& rgb, std::string& error) {
    const unsigned char* data = rgb.data();
    std::size_t left = rgb.size();
    while (left > 0) {
        const ssize_t written = write(input_, data, left);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            error = "ffmpeg stopped taking frames for " + path_ + ": " + std::strerror(errno);
            return false;
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    return true;
}

void VideoEncoder::close_input() {
    if (input_ >= 0) {
        close(input_);
        input_ = -1;
    }
}

bool VideoEncoder::finish(std::string& error) {
    close_input();
    if (child_ <= 0) {
        return true;
    }
    int status = 0;
    while (waitpid(child_, &status, 0) < 0) {
        if (errno != EINTR) {
            error = std::string("cannot wait for ffmpeg: ") + std::strerror(errno);
            child_ = -1;
            return false;
        }
    }
    child_ = -1;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        error = "ffmpeg failed to write " + path_ + " (" + exit_description(status) + ")";
        return false;
    }
    return true;
}

} // namespace ca32k
