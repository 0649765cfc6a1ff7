// Running the built ca32k-render and reading what it wrote, for the tests.
#pragma once

#include "support/child_process.h"
#include "support/read_file.h"
#include "support/wait_until.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <sys/types.h>
#include <vector>

namespace ca32k::testing {

struct Finished {
    int exit_code = -1; // 128 + N when ended by signal N
    std::string out;
    std::string err;
};

// A fresh directory for one test, removed with it.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};

// Starts ca32k-render (or `program`, a path) in `dir`, with standard output and error going to
// files there and standard input from /dev/null; `environment` entries replace or add variables.
class Process {
  public:
    Process(const std::vector<std::string>& arguments, const std::string& dir,
            const std::map<std::string, std::string>& environment = {},
            const std::string& program = CA32K_RENDER);
    pid_t pid() const { return child_.pid(); }
    // Waits at most `limit`; a process still running then is killed and the test fails.
    Finished wait(std::chrono::seconds limit = std::chrono::seconds(60));

  private:
    int number_; // in the names of its output files
    std::string out_path_;
    std::string err_path_;
    ChildProcess child_; // killed with the Process if still running
};

Finished run_render(const std::vector<std::string>& arguments, const std::string& dir,
                    const std::map<std::string, std::string>& environment = {});

// The arguments that make /bin/sh run `script` with ca32k-render as "$0" and `arguments` as
// "$@" (script: 'ulimit -f 1; exec "$0" "$@"'), for Process with program "/bin/sh".
std::vector<std::string> through_shell(const std::string& script,
                                       const std::vector<std::string>& arguments);
Finished run_render_through_shell(const std::string& script,
                                  const std::vector<std::string>& arguments, const std::string& dir,
                                  const std::map<std::string, std::string>& environment = {});

// Writes an executable shell script `name` into DIR/bin and returns that directory, to stand
// first on PATH (a fake ffmpeg).
std::string fake_program(const TempDir& dir, const std::string& name, const std::string& script);

// The processes `pid` has started and not yet reaped.
std::vector<pid_t> children_of(pid_t pid);
bool process_exists(pid_t pid);

// The names in a directory, sorted, those beginning with ".stdout-" and ".stderr-" (the
// Process's own) left out.
std::vector<std::string> names_in(const std::string& dir);

bool file_exists(const std::string& path);

struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb; // 3 bytes a pixel, row by row
};
bool read_png(const std::string& path, RgbImage& image);

// The screen as the 8-bit RGB the outputs show it, each pixel enlarged to scale x scale.
RgbImage expected_rgb(int width, int height, const std::vector<std::uint16_t>& pixels, int scale);

// The bytes of --raw: 16-bit little-endian values.
std::vector<unsigned char> raw_bytes(const std::vector<std::uint16_t>& pixels);
std::string sha256_hex(const std::vector<unsigned char>& bytes);

std::vector<std::string> lines_of(const std::string& text);

// Where a program is on PATH; fails the test when it is not there.
std::string program(const std::string& name);

// Runs ffprobe on a video: codec_name, width, height, r_frame_rate, pix_fmt, nb_read_frames.
std::map<std::string, std::string> probe_video(const std::string& path, const std::string& dir);

// Decodes frame `index` of a video to 8-bit RGB.
std::vector<unsigned char> decode_frame(const std::string& path, int index, const std::string& dir);

} // namespace ca32k::testing
