// Videos of a run: an ffmpeg process, started from an argument vector (never through a shell),
// reads raw RGB frames from a pipe and encodes them in the format the output's extension names.
// Its own messages are kept aside and shown only with a failure of its own: a frame cut short by
// Ctrl+C is no error to show.
// Neither a stalled ffmpeg nor an output that blocks it (a FIFO nobody reads) can hold the
// program after Ctrl+C or SIGTERM: writes stop, ffmpeg has kFinishGrace to write out what it
// has, and is then ended.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace ca32k {

enum class VideoFormat { kMp4, kWebm, kGif };

// H.264's and VP9's constant quality: high keeps nearly every cell's brightness within one of
// the 32 levels (98% of cells at H.264's CRF 18), medium is small enough to share and still
// shows every cell (88%, CRF 23, about half the size), low is smaller again (76%, CRF 26); VP9
// at CRF 30, 36 and 42 is as close.
enum class VideoQuality { kLow, kMedium, kHigh };
VideoQuality video_quality_for(const std::string& name); // low, medium or high

// .mp4 (H.264), .webm (VP9) or .gif, the extension in any case; nullopt for any other.
std::optional<VideoFormat> video_format_for(const std::string& path);

constexpr auto kFinishGrace = std::chrono::seconds(5);
constexpr auto kEndGrace = std::chrono::seconds(1); // after SIGTERM, before SIGKILL

// Frames of more pixels than this are encoded with one frame in flight (threads work on slices
// of it) and a short lookahead, which bounds ffmpeg's memory (see the README's figures).
constexpr long kLargeFramePixels = 1920L * 1200L;

struct VideoSettings {
    std::string path; // as messages name it
    // An open file that ffmpeg writes into (as its descriptor 3), or -1: it writes `path`.
    int output_fd = -1;
    VideoFormat format = VideoFormat::kMp4;
    int width = 0; // of the frames, enlarged
    int height = 0;
    int fps = 30;
    bool lossless = false; // exact RGB (H.264 RGB at quantiser 0, VP9 lossless); not for GIF
    VideoQuality quality = VideoQuality::kMedium; // H.264 and VP9 in yuv420p
};

// ffmpeg's arguments after the program name. The output path is one argument, marked as a local
// file so that no name can read as an option or a protocol.
std::vector<std::string> ffmpeg_arguments(const VideoSettings& settings);

class VideoEncoder {
  public:
    VideoEncoder() = default;
    VideoEncoder(const VideoEncoder&) = delete;
    VideoEncoder& operator=(const VideoEncoder&) = delete;
    ~VideoEncoder(); // abandons ffmpeg, if finish was not called

    // Starts `ffmpeg` (a path) in a process group of its own, so Ctrl+C reaches only this
    // program, which then ends the video properly. SIGPIPE is to be ignored already (ca32k-render
    // ignores it first thing), so that ffmpeg gone is an error of the write, not this program's
    // end.
    bool start(const std::string& ffmpeg, const VideoSettings& settings, std::string& error);

    // One frame of width x height x 3 bytes. False when ffmpeg stopped reading, or when
    // Ctrl+C or SIGTERM came while it was waiting for ffmpeg.
    bool write_frame(const std::vector<unsigned char>& rgb, std::string& error);

    // Tells ffmpeg the input has ended and waits until it has written the file; false when
    // ffmpeg failed. After Ctrl+C or SIGTERM the wait is bounded (kFinishGrace, then ffmpeg is
    // ended: false).
    bool finish(std::string& error);

    // Ends ffmpeg at once, without waiting for it to write anything.
    void abandon();

  private:
    void close_input();
    void end_child(int signal_number) const;
    bool reap(int& status, bool wait);
    bool reap_within(int& status, std::chrono::steady_clock::duration limit);
    std::string messages() const; // what ffmpeg wrote to its standard error, its last lines

    pid_t child_ = -1;
    int input_ = -1;
    int messages_ = -1; // ffmpeg's standard error, a file in memory
    std::string path_;
};

} // namespace ca32k
