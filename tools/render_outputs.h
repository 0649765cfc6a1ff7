// What ca32k-render makes of a run: the video's frames, the frame sequence, the checksum lines and
// the progress bar at each generation, the Ctrl+C check between generations, and the files of
// the final screen.
#pragma once

#include "platform/kit/screen_copy.h"
#include "platform/pc/frame_view.h"
#include "tools/frame_writer.h"
#include "tools/output_file.h"
#include "tools/painted_area.h"
#include "tools/progress_bar.h"
#include "tools/render_options.h"
#include "tools/scaled_screen.h"
#include "tools/video_encoder.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ca32k {

// The enlargement the video is made at: --scale, raised to the next even one for H.264 and VP9
// in yuv420p, whose colour planes are halved (see video_encoder.h).
int video_scale(const RenderOptions& options);

constexpr const char* kNoFfmpeg =
    "--video needs ffmpeg, which is not on PATH (Debian package ffmpeg)";

// A GIF is named in one line before its encoding starts when it would be larger than this.
constexpr double kLargeGifBytes = 20e6;

// About how large a GIF of `frames` frames is whose painted area is `cells` cells, enlarged
// `scale` times, in grey or colour (measured: about a byte a pixel unenlarged, less when each
// cell is a square of pixels, under half of it in grey).
double estimated_gif_bytes(std::uint64_t frames, std::int64_t cells, int scale, bool grey);

class RenderOutputs {
  public:
    explicit RenderOutputs(const RenderOptions& options);
    ~RenderOutputs(); // what is left unfinished is abandoned: ffmpeg ended, temporaries removed

    // Before any work, every output is checked: ffmpeg found, each file's place writable, the
    // frame directory ready and locked. Returns the exit code for the failure (2 without ffmpeg,
    // 1 for an output that cannot be written) and sets `error`; 0 when all is ready.
    int open(std::string& error);

    // At each generation of the run. Requests a stop of the run (platform/pc/keyboard.h) when
    // Ctrl+C has been pressed or an output has failed.
    void at_generation(std::uint64_t generation);

    bool failed() const { return !failure_.empty(); }
    const std::string& failure() const { return failure_; }

    // After the run: ends the video (ffmpeg writes it out; what was written stays a valid
    // video) and erases the progress bar. Nothing is put in place yet. A video that ffmpeg failed
    // to write, or reported done but left empty, is an error. Returns false with `error` set when
    // it failed.
    bool finish(std::string& error);

    // The files of the final screen (--raw, --png), written beside their places; a device or
    // FIFO is written now.
    bool write_final_screen(const FrameView& screen, std::string& error);

    // Puts the video, and the final screen's files once written, in place: only after the run
    // has succeeded (or was stopped by a signal: the video so far is then kept, the final screen
    // is not written). Whatever is not put in place is removed with this object, so that a run
    // that fails leaves what was at every path as it was.
    bool commit(std::string& error);
    // The video alone, after a stop by a signal.
    bool commit_video(std::string& error);

  private:
    int open_video(std::string& error);
    bool start_video(std::string& error);
    bool write_frames(std::uint64_t generation);
    FrameView shown(const FrameView& screen) const; // what the pictures show of it (--crop)
    void tell_of_a_large_gif(const FrameView& picture) const;
    bool fail(const std::string& error);

    const RenderOptions& options_;
    bool per_frame_checksums_;
    int video_scale_; // video_scale(options_), the same for every frame
    ProgressBar progress_;
    ProgressReport report_; // to a batch's parent
    std::string ffmpeg_;
    OutputPlace video_place_;
    TemporaryFile video_file_; // what ffmpeg writes, renamed into place when it has finished
    VideoEncoder video_;
    bool video_started_ = false;
    bool keep_video_ = true;
    bool video_finished_ = false; // ffmpeg has written the whole video
    FrameDirectory frames_;
    OutputPlace raw_place_;
    OutputPlace png_place_;
    TemporaryFile raw_file_; // the final screen's files, before their commit
    TemporaryFile png_file_;
    std::string failure_;
    std::optional<PaintedArea> painted_; // taken at generation 0, for --crop and the estimate
    ScreenCopy screen_;
    std::vector<unsigned char> rgb_;
};

} // namespace ca32k
