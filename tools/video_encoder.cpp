/*
 * Runs ffmpeg as a child process that reads raw RGB frames from a pipe and encodes them as MP4,
 * WebM or GIF. The order is start, write_frame for each frame, then finish, which closes the pipe
 * and waits for the exit status; abandon kills the child instead, and the destructor calls it. A
 * child_ above 0 means a process still to be waited for, and input_ is the pipe's write end, or
 * negative when closed. The child's messages go to a memory file that finish quotes when encoding
 * fails.
 */
#include "tools/video_encoder.h"

#include "tools/interrupt.h"
#include "tools/output_file.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace ca32k {

namespace {

// The number the output file has inside ffmpeg, whatever its number is here.
constexpr int kOutputDescriptor = 3;
constexpr auto kReapInterval = std::chrono::milliseconds(10);
constexpr long kMessagesShown = 2000; // bytes of ffmpeg's messages, from their end

// GIF's palette pass: a palette of the frame's own colours for each frame, so nothing needs to
// be held back until the end, and no dithering, so each cell stays one colour.
constexpr const char* kGifPaletteFilter =
    "split[a][b];[a]palettegen=stats_mode=single:reserve_transparent=0[p];"
    "[b][p]paletteuse=new=1:dither=none";

bool ends_with_ignoring_case(const std::string& text, const std::string& ending) {
    if (text.size() < ending.size()) {
        return false;
    }
    // The length check above keeps text.end() - ending.size() within the string. The casts are
    // needed because tolower is undefined for negative char values.
    return std::equal(ending.begin(), ending.end(), text.end() - ending.size(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) ==
               std::tolower(static_cast<unsigned char>(b));
    });
}

bool large_frames(const VideoSettings& settings) {
    return static_cast<long>(settings.width) * settings.height > kLargeFramePixels;
}

// x264 keeps a frame for each frame thread and each frame of lookahead: at 6400x4800 that came
// to 11 GB. Slice threads work on one frame together.
std::vector<std::string> x264_memory_bound(const VideoSettings& settings) {
    if (!large_frames(settings)) {
        return {};
    }
    return {"-x264-params", "sliced-threads=1:threads=8:rc-lookahead=10"};
}

// libvpx holds up to 25 frames back for its alternate reference frames.
std::vector<std::string> vp9_memory_bound(const VideoSettings& settings) {
    if (!large_frames(settings)) {
        return {};
    }
    return {"-lag-in-frames", "0"};
}

// A lower CRF means better quality and a larger file, so kHigh has the smallest number.
std::string x264_crf(VideoQuality quality) {
    return quality == VideoQuality::kHigh ? "18" : quality == VideoQuality::kLow ? "26" : "23";
}

std::string vp9_crf(VideoQuality quality) {
    return quality == VideoQuality::kHigh ? "30" : quality == VideoQuality::kLow ? "42" : "36";
}

// Players play 4:2:0 H.264 and VP9; the caller sees to an even enlargement, so that each 2x2
// block of the halved colour planes lies within one cell.
std::vector<std::string> encoder_arguments(const VideoSettings& settings) {
    std::vector<std::string> arguments;
    std::vector<std::string> bound;
    switch (settings.format) {
    case VideoFormat::kMp4:
        // The lossless form stays in RGB, as converting to yuv420p would itself lose colour
        // detail.
        arguments =
            settings.lossless
                ? std::vector<std::string>{"-c:v", "libx264rgb", "-qp", "0", "-pix_fmt", "rgb24"}
                : std::vector<std::string>{"-c:v",     "libx264", "-preset",
                                           "medium",   "-crf",    x264_crf(settings.quality),
                                           "-pix_fmt", "yuv420p"};
        bound = x264_memory_bound(settings);
        arguments.insert(arguments.end(), bound.begin(), bound.end());
        // faststart moves the index to the front once encoding ends, so that playback can begin
        // before the whole file is loaded. The format is named outright because a /proc/self/fd
        // path has no ending to tell it by.
        arguments.insert(arguments.end(), {"-movflags", "+faststart", "-f", "mp4"});
        return arguments;
    case VideoFormat::kWebm:
        // With libvpx-vp9, "-b:v 0" lets the CRF alone set the quality; otherwise a bit rate would
        // cap it.
        arguments = settings.lossless
                        ? std::vector<std::string>{"-c:v", "libvpx-vp9", "-lossless",
                                                   "1",    "-pix_fmt",   "gbrp"}
                        : std::vector<std::string>{
                              "-c:v", "libvpx-vp9", "-crf",     vp9_crf(settings.quality),
                              "-b:v", "0",          "-pix_fmt", "yuv420p"};
        bound = vp9_memory_bound(settings);
        arguments.insert(arguments.end(), bound.begin(), bound.end());
        arguments.insert(arguments.end(), {"-row-mt", "1", "-cpu-used", "4", "-f", "webm"});
        return arguments;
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

// Any name other than "high" or "low" gives medium.
VideoQuality video_quality_for(const std::string& name) {
    return name == "high"  ? VideoQuality::kHigh
           : name == "low" ? VideoQuality::kLow
                           : VideoQuality::kMedium;
}

std::vector<std::string> ffmpeg_arguments(const VideoSettings& settings) {
    // Raw video has no header, so pixel format, size and rate must be stated before -i. -nostdin
    // keeps ffmpeg from reading the frames' pipe as keyboard commands, and -y lets it write over
    // an existing file without asking.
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
    // ffmpeg applies options to the file named after them, so the encoder's come after the input
    // and before the output. The "file:" prefix keeps a colon in a path from being read as a
    // protocol.
    arguments.insert(arguments.end(), encoder.begin(), encoder.end());
    // The open file itself, by its descriptor: no name in a directory that could be swapped.
    arguments.push_back(settings.output_fd >= 0
                            ? "file:/proc/self/fd/" + std::to_string(kOutputDescriptor)
                            : "file:" + settings.path);
    return arguments;
}

VideoEncoder::~VideoEncoder() {
    abandon();
    if (messages_ >= 0) {
        close(messages_);
    }
}

std::string VideoEncoder::messages() const {
    // Only the tail is kept: of 5000 bytes, reading starts at 3000, perhaps in the middle of a
    // line. pread takes its own offset, so the position lseek left at the end does not matter.
    const off_t size = messages_ >= 0 ? lseek(messages_, 0, SEEK_END) : 0;
    if (size <= 0) {
        return {};
    }
    const off_t from = size > kMessagesShown ? size - kMessagesShown : 0;
    std::string text(static_cast<std::size_t>(size - from), '\0');
    const ssize_t got = pread(messages_, text.data(), text.size(), from);
    text.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) {
        text.pop_back();
    }
    return text;
}

bool VideoEncoder::start(const std::string& ffmpeg, const VideoSettings& settings,
                         std::string& error) {
    path_ = settings.path;
    int pipe_ends[2];
    // Close-on-exec keeps the write end out of ffmpeg; if it held a copy, it would never see the
    // end of its input. The copies made by dup2 below do not carry the flag.
    if (pipe2(pipe_ends, O_CLOEXEC) != 0) {
        error = std::string("cannot start ffmpeg: ") + std::strerror(errno);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_ends[0], STDIN_FILENO);
    if (messages_ < 0) {
        messages_ = memfd_create("ffmpeg-messages", MFD_CLOEXEC);
    }
    // Without a memory file, ffmpeg keeps this process's standard error and messages() returns
    // nothing.
    if (messages_ >= 0) {
        posix_spawn_file_actions_adddup2(&actions, messages_, STDERR_FILENO);
    }
    if (settings.output_fd >= 0) {
        // The actions run in the order added. The pipe or the memory file may itself have number 3
        // here, so both must be copied to their places before this one overwrites it.
        posix_spawn_file_actions_adddup2(&actions, settings.output_fd, kOutputDescriptor);
    }
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Ignored signals and the signal mask pass through exec. They are reset so that ffmpeg can be
    // ended by SIGTERM, whatever this process does with its own signals.
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGTERM);
    sigaddset(&defaults, SIGALRM);
    sigset_t no_mask;
    sigemptyset(&no_mask);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes, &no_mask);
    // In a group of its own, ffmpeg does not get the terminal's Ctrl+C and can still complete the
    // video, and end_child can signal the whole group.
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK |
                                              POSIX_SPAWN_SETPGROUP);

    std::vector<std::string> arguments = ffmpeg_arguments(settings);
    arguments.insert(arguments.begin(), "ffmpeg");
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    // argv points into these strings, so arguments must not change until posix_spawn has returned.
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    const int status =
        posix_spawn(&child_, ffmpeg.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // With the read end closed here, a write after ffmpeg's death fails instead of waiting on a
    // pipe that nobody reads.
    close(pipe_ends[0]);
    // posix_spawn returns the error number itself, so errno is not consulted.
    if (status != 0) {
        child_ = -1;
        close(pipe_ends[1]);
        error = "cannot start " + ffmpeg + ": " + std::strerror(status);
        return false;
    }
    end_along_with_process(child_); // its own process group, which bears its number
    input_ = pipe_ends[1];
    // Never blocked in write(): a full pipe is waited on with poll, looking at Ctrl+C meanwhile.
    fcntl(input_, F_SETFL, fcntl(input_, F_GETFL) | O_NONBLOCK);
    return true;
}

// rgb must hold exactly one frame, width x height x 3 bytes (192000 at 320x200). ffmpeg divides
// the stream by byte count alone, so a wrong length would shift every later frame.
bool VideoEncoder::write_frame(const std::vector<unsigned char>& rgb, std::string& error) {
    if (input_ < 0) {
        error = "ffmpeg is not taking frames for " + path_;
        return false;
    }
    std::string reason;
    if (!write_all(input_, rgb, "ffmpeg's input", reason)) {
        error = "ffmpeg stopped taking frames for " + path_ + " (" + reason + ")";
        return false;
    }
    return true;
}

// Closing the pipe is how ffmpeg learns that the last frame has come. The -1 makes a second call
// do nothing and makes write_frame refuse further frames.
void VideoEncoder::close_input() {
    if (input_ >= 0) {
        close(input_);
        input_ = -1;
    }
}

// A negative number addresses a process group. Callers make sure that child_ is above 0 first.
void VideoEncoder::end_child(int signal_number) const {
    kill(-child_, signal_number); // ffmpeg and anything it started
}

// Returns true once there is no child left to wait for, and false only when wait is unset and
// ffmpeg still runs. child_ is then reset, since its number may be reused by another process. A
// wait interrupted by a signal is tried again.
bool VideoEncoder::reap(int& status, bool wait) {
    for (;;) {
        const pid_t reaped = waitpid(child_, &status, wait ? 0 : WNOHANG);
        if (reaped == child_) {
            end_along_with_process(0);
            child_ = -1;
            return true;
        }
        if (reaped == 0) {
            return false;
        }
        if (errno != EINTR) {
            status = 0;
            end_along_with_process(0);
            child_ = -1;
            return true; // not ours to wait for any more
        }
    }
}

// Polls every 10 ms, and at least once even with a limit of zero.
bool VideoEncoder::reap_within(int& status, std::chrono::steady_clock::duration limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!reap(status, false)) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(kReapInterval);
    }
    return true;
}

bool VideoEncoder::finish(std::string& error) {
    // This must come before the wait: ffmpeg ends only after it has seen the end of its input.
    close_input();
    if (child_ <= 0) {
        return true;
    }
    int status = 0;
    while (interrupt_signal() == 0 && !reap(status, false)) {
        std::this_thread::sleep_for(kReapInterval); // as long as it takes, until Ctrl+C
    }
    bool ended = false;
    // reap resets child_, so a child_ still above 0 means the loop ended because of an interrupt.
    // ffmpeg then gets kFinishGrace to complete the file, then SIGTERM and kEndGrace, then
    // SIGKILL. The last wait may block, as SIGKILL cannot be caught or ignored.
    if (child_ > 0 && !reap_within(status, kFinishGrace)) {
        ended = true;
        end_child(SIGTERM);
        if (!reap_within(status, kEndGrace)) {
            end_child(SIGKILL);
            reap(status, true);
        }
    }
    // Having to be ended counts as a failure whatever the exit status says.
    if (ended) {
        error = "ffmpeg did not finish " + path_ + " within " +
                std::to_string(kFinishGrace.count()) + " s of the interrupt and was ended";
        return false;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        error = "ffmpeg failed to write " + path_ + " (" + exit_description(status) + ")";
        // After an interrupt the messages are left out, and the error gives only the exit status.
        if (const std::string said = messages(); !said.empty() && interrupt_signal() == 0) {
            error += "; ffmpeg said:";
            for (std::size_t line = 0; line < said.size();) {
                // find gives npos on the last line, which min turns into the text's length. For
                // "a\nbc" the pieces are 0 to 1 and 2 to 4, and then line is 5 and the loop ends.
                const std::size_t end = std::min(said.find('\n', line), said.size());
                error.append("\n  ").append(said, line, end - line);
                line = end + 1;
            }
        }
        return false;
    }
    return true;
}

// Kills at once, so the output may be incomplete. The blocking wait collects the process so that
// no zombie is left, and with no child running only the pipe is closed.
void VideoEncoder::abandon() {
    close_input();
    if (child_ > 0) {
        end_child(SIGKILL);
        int status = 0;
        reap(status, true);
    }
}

} // namespace ca32k
