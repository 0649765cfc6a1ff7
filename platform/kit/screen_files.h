// A screen written to a file: raw little-endian 16-bit colour values, or an 8-bit RGB PNG (each
// channel widened as platform/kit/rgb888.h has it), row by row from the top.
#pragma once

#include "platform/pc/frame_view.h"

#include <string>
#include <vector>

namespace ca32k {

// The bytes of each file, in memory.
std::vector<unsigned char> raw_screen_bytes(const FrameView& screen);
// Returns false and sets `error` when libpng fails (out of memory).
bool encode_png_screen(const FrameView& screen, std::vector<unsigned char>& bytes,
                       std::string& error);

// Returns false and sets `error` to the path and the system's reason when the file cannot be
// written.
bool write_png_screen(const std::string& path, const FrameView& screen, std::string& error);

} // namespace ca32k
