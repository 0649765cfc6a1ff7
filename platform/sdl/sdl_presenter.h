// Shows the framebuffer through an SDL renderer: a streaming texture of the screen's size,
// drawn pixel-exact (nearest neighbour) where fit_screen places it, black around.
#pragma once

#include <SDL.h>

namespace ca32k {

class SdlPresenter {
  public:
    SdlPresenter() = default;
    SdlPresenter(const SdlPresenter&) = delete;
    SdlPresenter& operator=(const SdlPresenter&) = delete;
    ~SdlPresenter();

    // False, after a line on standard error, when the renderer has no texture of that size.
    bool open(SDL_Renderer* renderer, int width, int height);

    void present();

    // Lets the texture go; before its renderer is destroyed.
    void close();

  private:
    void copy_framebuffer();

    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    // The software renderer scales a texture fast only in the window's own format, so there
    // the colour values are widened here; others take the 15-bit values as they are.
    bool widen_to_32_bits_ = false;
};

} // namespace ca32k
