// The bytes that bring the terminal from the picture it shows to a new one, written only for the
// cells that changed: each cell an upper half block whose foreground is the upper pixel and
// background the lower, or the lower half block with the two the other way round, or for a cell
// of one colour a space or a full block, whichever needs the fewest bytes of colour changes from
// the colours the cell before left. A cell's mirror images in the picture (the other half, the
// other way up) follow it in the same colours where moving there costs less than their colours
// would; otherwise the cursor moves only over cells that stay, the shortest way.
#pragma once

#include "platform/terminal/frame_layout.h"
#include "platform/terminal/terminal_colours.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ca32k {

// The colours the terminal draws with now, each when known (a space sets only the background).
struct TerminalPen {
    std::uint32_t foreground = 0;
    std::uint32_t background = 0;
    bool foreground_known = false;
    bool background_known = false;
};

class FrameEncoder {
  public:
    // Appends to `out` what changes the terminal's cells to `pixels` (0xRRGGBB, as
    // scale_picture makes them for `layout`). A layout other than the last one clears the
    // screen and draws everything.
    void encode(const FrameLayout& layout, const std::vector<std::uint32_t>& pixels,
                ColourMode mode, std::string& out);

    // Appends the notice for a terminal too small for the picture (once per layout).
    void encode_too_small(const FrameLayout& layout, std::string& out);

    // The terminal's screen is no longer known (something else wrote to it): the next frame
    // clears it and draws everything.
    void forget();

  private:
    static constexpr std::uint64_t kUnknown = ~std::uint64_t{0};

    void start_layout(const FrameLayout& layout, std::string& out);

    int columns_ = -1;
    int rows_ = -1;
    bool notice_shown_ = false;
    int pixels_wide_ = 0;
    std::vector<std::uint64_t> shown_; // per cell: the colours on the screen, kUnknown if not known
    TerminalPen pen_;
    std::vector<char> scratch_;         // the frame's bytes, before they go to `out`
    std::vector<std::uint8_t> pending_; // per cell: changed, not drawn yet
};

} // namespace ca32k
