// Videos of a run: an ffmpeg process, started from an argument vector (never through a shell),
// reads raw RGB frames from a pipe and encodes them in the format the output's extension names.
#pragma once

#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace ca32k {

enum class VideoFormat { kMp4, kWebm, kGif };

// .mp4 (H.264), .webm (VP9) or .gif, the extension in any case; nullopt for any other.
std::optional<VideoFormat> video_format_for(const std::string& path);

struct VideoSettings {
    std::string path;
    VideoFormat format = VideoFormat::kMp4;
    int width = 0; // of the frames, enlarged
    int height = 0;
    // The enlargement: with an even one the colour planes of H.264 and VP9 can be halved
    // (yuv420p, which every player plays) without mixing neighbouring cells; with an odd one
    // they are kept whole (yuv444p).
    int scale = 1;
    int fps = 30;
    bool lossless = false; // exact RGB (H.264 RGB at quantiser 0, VP9 lossless); not for GIF
};

// ffmpeg's arguments after the program name. The output path is one argument, marked as a local
// file so that no name can read as an option or a protocol.
std::vector<std::string> ffmpeg_arguments(const VideoSettings& settings);

class VideoEncoder {
  public:
    VideoEncoder() = default;
    VideoEncoder(const VideoEncoder&) = delete;
    VideoEncoder& operator=(const VideoEncoder&) = delete;
    ~VideoEncoder(); // ends the input and waits for ffmpeg, if finish was not called

    // Starts `ffmpeg` (a path) in a process group of its own, so Ctrl+C reaches only this
    // program, which then ends the video properly.
    bool start(const std::string& ffmpeg, const VideoSettings& settings, std::string& error);

    // One frame of width x height x 3 bytes.
    bool write_frame(const std::vector<unsigned char>& rgb, std::string& error);

    // Tells ffmpeg the input has ended and waits until it has written the file; false when
    // ffmpeg failed.
    bool finish(std::string& error);

  private:
    void close_input();

    pid_t child_ = -1;
    int input_ = -1;
    std::string path_;
};

} // namespace ca32k
