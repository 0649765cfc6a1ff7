// Frame sequences (--frames DIR): numbered PNGs frame-000000.png, frame-000001.png, ... in DIR.
// A frame shows under its name only once it is complete: it is written under a hidden name
// first and then renamed, and a frame that fails half-way is removed.
#pragma once

#include "tools/scaled_screen.h"

#include <cstdint>
#include <string>

namespace ca32k {

// Creates the directory (and its parents) if missing. Frames already there are an error, so
// that two runs are never mixed, unless `replace` is set: then they are removed first.
bool prepare_frame_directory(const std::string& directory, bool replace, std::string& error);

std::string frame_file_name(std::uint64_t index); // frame-000000.png

bool write_frame_file(const std::string& directory, std::uint64_t index, const ScreenPixels& screen,
                      std::string& error);

} // namespace ca32k
