// The picture as an image, through the kitty graphics protocol or sixel graphics: sent only
// when the screen changed since it was last sent (with sixel, only the bands of cell rows that
// changed), and taken off the screen when it is no longer shown.
//
// With kitty, the first frame asks whether the terminal can read the pixels from a file (it can
// where it runs on the same machine, not over a remote login): if it answers OK, every frame is
// written into that file, and the next one waits for the terminal's answer that it has read the
// last (the terminal is behind until then, and the newest screen is what goes next); else, or
// without an answer, the pixels go in the terminal's stream.
#pragma once

#include "platform/kit/screen_copy.h"
#include "platform/pc/frame_view.h"
#include "platform/terminal/graphics_probe.h"
#include "platform/terminal/image_file.h"
#include "platform/terminal/image_layout.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ca32k {

class ImagePresenter {
  public:
    ImagePresenter(Graphics graphics, int colour_registers)
        : graphics_(graphics), colour_registers_(colour_registers) {}

    Graphics graphics() const { return graphics_; }

    using Clock = std::chrono::steady_clock;

    // Appends what brings the terminal to show `screen` as `layout` places it, in cells
    // `cell_height` pixels high; nothing when it already does. A layout other than the last
    // clears the screen first. False (with nothing or only a question appended) while an answer
    // of the terminal is awaited: call again once it came (take_answer) or at answer_due().
    bool present(const ImageLayout& layout, int cell_height, const FrameView& screen,
                 Clock::time_point now, std::string& out);

    // The terminal answered a kitty graphics command: OK or not.
    void take_answer(bool ok);
    // Until when an answer is awaited, if one is.
    std::optional<Clock::time_point> answer_due() const;
    // The pixels go through a file (the terminal said it can read it).
    bool through_file() const { return transport_ == Transport::file; }

    // Appends what takes the image off the screen (the screen is to show something else); the
    // next present draws everything again.
    void remove(std::string& out);

    // The terminal's screen is no longer known (it was cleared when taken again after a stop):
    // the next present draws everything again.
    void forget() { shown_ = false; }

  private:
    enum class Transport : std::uint8_t { untried, asking, file, stream };

    bool ready_to_send(Clock::time_point now, std::string& out);
    void fall_back_to_stream();
    void present_kitty(const ImageLayout& layout, Clock::time_point now, std::string& out);
    void present_sixel_bands(const ImageLayout& layout, int cell_height, bool everything,
                             std::string& out);

    Graphics graphics_;
    int colour_registers_;
    bool shown_ = false;
    ImageLayout layout_;
    int cell_height_ = 0;
    ScreenCopy screen_;                      // the screen as last shown
    std::vector<std::uint32_t> image_;       // its image, while it is sent
    std::vector<std::uint32_t> shown_image_; // with sixel: the image last sent
    std::vector<std::uint8_t> rgb_;
    Transport transport_ = Transport::untried;
    ImageFile file_;
    bool awaiting_answer_ = false;
    Clock::time_point asked_at_{};
};

} // namespace ca32k
