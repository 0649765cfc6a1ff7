// A PNG file read as a Picture (for comparing ca32k-render's pictures with the window's).
#pragma once

#include "support/xwd_screenshot.h"

#include <optional>
#include <string>

namespace ca32k::testing {

// nullopt when the file cannot be read as a PNG.
std::optional<Picture> read_png_picture(const std::string& path);

} // namespace ca32k::testing
