// Shows a copy of the screen through an SDL renderer: a streaming texture of the screen's size,
// drawn with nearest-neighbour scaling where the scale setting places it, black around.
#pragma once

#include "platform/pc/frame_view.h"
#include "platform/sdl/scale_setting.h"

#include <SDL.h>

#include <cstdint>

namespace ca32k {

class SdlPresenter {
  public:
    SdlPresenter() = default;
    SdlPresenter(const SdlPresenter&) = delete;
    SdlPresenter& operator=(const SdlPresenter&) = delete;
    ~SdlPresenter();

    // False, after a line on standard error, when the renderer has no texture of that size.
    bool open(SDL_Renderer* renderer, int width, int height);

    // Uploads the screen (of the size opened) and shows it.
    void present(const FrameView& screen);

    void set_scale(const ScaleSetting& scale) { scale_ = scale; }

    // Lets the texture go; before its renderer is destroyed.
    void close();

  private:
    void upload(const FrameView& screen);
    // Draws the texture where the scale setting places it, black around, and shows it.
    void show_uploaded();

    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    ScaleSetting scale_;
    // The software renderer scales a texture fast only in the window's own format, so there
    // the colour values are widened here; others take the 15-bit values as they are.
    bool widen_to_32_bits_ = false;
};

} // namespace ca32k
