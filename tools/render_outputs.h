// What ca32k-render makes of each generation of a run: the video's frames, the frame sequence,
// the checksum lines and the progress bar; and the Ctrl+C check between generations.
#pragma once

#include "tools/progress_bar.h"
#include "tools/render_options.h"
#include "tools/scaled_screen.h"
#include "tools/video_encoder.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ca32k {

class RenderOutputs {
  public:
    explicit RenderOutputs(const RenderOptions& options);

    // Before any work: ffmpeg found, the video's path writable, the frame directory ready. Returns
    // the exit code for the failure (2 without ffmpeg, 1 for an output that cannot be written) and
    // sets `error`; 0 when all is ready.
    int open(std::string& error);

    // At each generation of the run. Throws HeadlessRunStopped when Ctrl+C has been pressed or
    // an output has failed.
    void at_generation(std::uint64_t generation);

    bool failed() const { return !failure_.empty(); }
    const std::string& failure() const { return failure_; }

    // After the run: ends the video (ffmpeg writes it out; what was written stays a valid video)
    // and erases the progress bar. A video that ffmpeg failed to write is removed. Returns false
    // with `error` set when it failed.
    bool finish(std::string& error);

  private:
    bool start_video(std::string& error);
    [[noreturn]] void fail(std::uint64_t generation, const std::string& error);

    const RenderOptions& options_;
    bool per_frame_checksums_;
    ProgressBar progress_;
    std::string ffmpeg_;
    VideoEncoder video_;
    bool created_video_file_ = false;
    bool video_started_ = false;
    std::string failure_;
    ScreenPixels screen_;
    std::vector<unsigned char> rgb_;
};

} // namespace ca32k
