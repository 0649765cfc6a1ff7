// The picture as an image, through the kitty graphics protocol or sixel graphics: sent only
// when the screen changed since it was last sent (with sixel, only the bands of cell rows that
// changed), and taken off the screen when it is no longer shown.
#pragma once

#include "platform/kit/brightness.h"
#include "platform/kit/screen_copy.h"
#include "platform/pc/frame_view.h"
#include "platform/terminal/graphics_probe.h"
#include "platform/terminal/image_layout.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ca32k {

class ImagePresenter {
  public:
    // `levels`: the brightness, applied to the image's colours once its pixels are chosen.
    ImagePresenter(Graphics graphics, int colour_registers,
                   const ChannelLevels& levels = exact_levels())
        : graphics_(graphics), colour_registers_(colour_registers), levels_(levels) {}

    Graphics graphics() const { return graphics_; }

    // Appends what brings the terminal to show `screen` as `layout` places it, in cells
    // `cell_height` pixels high; nothing when it already does. A layout other than the last
    // clears the screen first.
    void present(const ImageLayout& layout, int cell_height, const FrameView& screen,
                 std::string& out);

    // Appends what takes the image off the screen (the screen is to show something else); the
    // next present draws everything again.
    void remove(std::string& out);

    // The terminal's screen is no longer known (it was cleared when taken again after a stop):
    // the next present draws everything again.
    void forget() { shown_ = false; }

  private:
    void present_sixel_bands(const ImageLayout& layout, int cell_height, bool everything,
                             std::string& out);

    Graphics graphics_;
    int colour_registers_;
    ChannelLevels levels_;
    bool shown_ = false;
    ImageLayout layout_;
    int cell_height_ = 0;
    ScreenCopy screen_;                      // the screen as last shown
    std::vector<std::uint32_t> image_;       // its image, while it is sent
    std::vector<std::uint32_t> shown_image_; // with sixel: the image last sent
    std::vector<std::uint8_t> rgb_;
};

} // namespace ca32k
