// Shows a copy of the screen in the window, black around it, where the scale setting places it,
// each pixel at exactly its widened 8-bit colour. Two ways:
//  - a renderer (the one SDL picks, or SDL_RENDER_DRIVER names): the screen widened into a
//    32-bit streaming texture of its size, which the renderer scales (nearest neighbour); for a
//    GPU, whose scaling costs the CPU nothing;
//  - the window's own surface (shared memory with the X server): the screen widened and scaled
//    straight into it, and only the picture's part sent, the black around it only after the
//    window changed; where OpenGL is drawn by the CPU alone, and in a window a screen saver
//    lent (where OpenGL has been seen to draw nothing).
#pragma once

#include "platform/pc/frame_view.h"
#include "platform/sdl/nearest_picture.h"
#include "platform/sdl/scale_setting.h"

#include <SDL.h>

namespace ca32k {

class SdlPresenter {
  public:
    SdlPresenter() = default;
    SdlPresenter(const SdlPresenter&) = delete;
    SdlPresenter& operator=(const SdlPresenter&) = delete;
    ~SdlPresenter();

    // Chooses the way of drawing in the window (a renderer may replace the window's X window:
    // before it is shown). False, after a line on standard error naming `what` is drawn in,
    // when neither way can draw there.
    bool open(SDL_Window* window, bool lent_window, int width, int height, const char* what);

    // Shows the screen (of the size opened).
    void present(const FrameView& screen);

    // The window's content was lost (exposed) or its size changed: the next present draws all.
    void redraw_all() { whole_ = true; }

    void set_scale(const ScaleSetting& scale) { scale_ = scale; }

    // Lets the renderer and its texture go; before the window is destroyed.
    void close();

  private:
    bool open_renderer(Uint32 flags);
    void let_renderer_go();
    bool failed(const char* what); // reports, closes and returns false
    bool surface_takes_pixels();
    void present_with_renderer(const FrameView& screen);
    void present_in_surface(const FrameView& screen);

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    ScaleSetting scale_;
    NearestPicture picture_; // the surface's way
    bool whole_ = true;
};

} // namespace ca32k
