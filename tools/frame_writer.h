// Frame sequences (--frames DIR): numbered PNGs frame-000000.png, frame-000001.png, ... in DIR.
// The directory is locked for the run, so a second render into it fails up front. A frame shows
// under its name only once it is complete: it is written as a temporary file first (see
// output_file.h) and then renamed; one that fails half-way is removed.
#pragma once

#include "platform/pc/frame_view.h"
#include "tools/output_file.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ca32k {

std::string frame_file_name(std::uint64_t index); // frame-000000.png

class FrameDirectory {
  public:
    // Creates the directory (and its parents) if missing and locks it. Temporary files an
    // earlier run left (it was killed, or its display went away) are removed. Frames already
    // there are an error, so that two runs are never mixed, unless `replace` is set: then, once
    // every one of them is known to be a regular file that can be removed, they all are. Anything
    // else named like a frame is an error either way.
    bool open(const std::string& directory, bool replace, std::string& error);

    // The frame enlarged `scale` times (tools/scaled_screen.h).
    bool write(std::uint64_t index, const FrameView& screen, int scale, std::string& error);

  private:
    bool create_and_lock(const std::string& directory, std::string& error);
    bool clear_and_list(bool replace, std::vector<std::string>& frames, std::string& error);
    std::string shown(const std::string& name) const; // a file in it, as messages name it

    std::string path_;
    UniqueFd directory_; // holds the lock
};

} // namespace ca32k
