// The SHA-256 of a screen as --raw writes it (16-bit little-endian values, row by row), so runs
// on two machines or builds can be compared.
#pragma once

#include "platform/pc/frame_view.h"

#include <string>

namespace ca32k {

// 64 lower-case hex digits.
std::string screen_sha256(const FrameView& screen);

} // namespace ca32k
