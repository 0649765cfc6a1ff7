/*
 * Shows the screen in an SDL window by one of two routes that open chooses: a renderer with a
 * streaming texture, or the window's own surface. present tells them apart by whether renderer_ is
 * set. With a renderer, picture_ fills a texture of the screen's size and the renderer scales it;
 * with a surface, picture_ does the scaling itself. The window is the caller's: close only forgets
 * it.
 */
#include "platform/sdl/sdl_presenter.h"

#include "platform/pc/program_name.h"
#include "platform/sdl/software_gl.h"
#include "platform/sdl/x11_direct_rendering.h"

#include <cstdio>

namespace ca32k {

namespace {

// The pixel layout the screen's colours are written in: 0x00RRGGBB, 32 bits.
constexpr Uint32 kPixelFormat = SDL_PIXELFORMAT_RGB888;

bool render_driver_named() {
    const char* hint = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    return hint != nullptr && *hint != '\0';
}

} // namespace

SdlPresenter::~SdlPresenter() {
    close();
}

void SdlPresenter::close() {
    let_renderer_go();
    window_ = nullptr;
}

// The texture goes first, since destroying a renderer also frees its textures and would leave
// texture_ dangling.
void SdlPresenter::let_renderer_go() {
    if (texture_ != nullptr) {
        SDL_DestroyTexture(texture_);
        texture_ = nullptr;
    }
    if (renderer_ != nullptr) {
        SDL_DestroyRenderer(renderer_);
        renderer_ = nullptr;
    }
}

bool SdlPresenter::open(SDL_Window* window, bool lent_window, int width, int height,
                        const char* what) {
    window_ = window;
    width_ = width;
    height_ = height;
    whole_ = true;
    // Without direct rendering OpenGL would be drawn by the CPU: it is not even tried.
    const bool driver_named = render_driver_named();
    // A named driver is tried whatever the window and kept even if it draws in software. Otherwise
    // a lent window goes straight to the surface.
    if (driver_named || (!lent_window && x11_offers_direct_rendering(window))) {
        if (!open_renderer(0)) {
            return failed(what);
        }
        // This can only be asked of a live renderer, hence creating one first and perhaps dropping
        // it again.
        if (driver_named || !draws_with_software_gl(renderer_)) {
            return true;
        }
        let_renderer_go(); // the window stays an OpenGL window; its surface draws there too
    }
    if (surface_takes_pixels()) {
        return true;
    }
    return open_renderer(SDL_RENDERER_SOFTWARE) || failed(what);
}

bool SdlPresenter::failed(const char* what) {
    // The error text is read before close, whose SDL calls could replace it.
    std::fprintf(stderr, "%s: cannot draw in %s: %s\n", program_name(), what, SDL_GetError());
    close();
    return false;
}

bool SdlPresenter::open_renderer(Uint32 flags) {
    renderer_ = SDL_CreateRenderer(window_, -1, flags);
    if (renderer_ == nullptr) {
        return false;
    }
    texture_ =
        SDL_CreateTexture(renderer_, kPixelFormat, SDL_TEXTUREACCESS_STREAMING, width_, height_);
    // renderer_ stays set here; open answers a false return with failed, which closes it.
    if (texture_ == nullptr) {
        return false;
    }
    SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
    picture_.set_place(width_, height_, {0, 0, width_, height_}); // the texture, the screen's size
    return true;
}

// The surface takes the pixels as they are written only in their layout; others (a display of
// another depth) go through the software renderer, which converts them.
bool SdlPresenter::surface_takes_pixels() {
    const SDL_Surface* surface = SDL_GetWindowSurface(window_);
    return surface != nullptr && surface->format->format == kPixelFormat;
}

void SdlPresenter::present(const FrameView& screen) {
    if (renderer_ != nullptr) {
        present_with_renderer(screen);
    } else if (window_ != nullptr) {
        present_in_surface(screen);
    }
}

void SdlPresenter::present_with_renderer(const FrameView& screen) {
    void* texels = nullptr;
    int pitch = 0;
    // The locked memory is write-only and may not hold the last frame, so draw has to fill the
    // whole texture. If the lock fails, the texture is shown as it was.
    if (SDL_LockTexture(texture_, nullptr, &texels, &pitch) == 0) {
        picture_.draw(screen, texels, pitch);
        SDL_UnlockTexture(texture_);
    }
    // Asked anew for each frame, so a resized window gets a new place without being announced.
    int output_width = 0;
    int output_height = 0;
    SDL_GetRendererOutputSize(renderer_, &output_width, &output_height);
    const ScreenPlace place = place_screen(scale_, output_width, output_height, width_, height_);
    const SDL_Rect target{place.x, place.y, place.width, place.height};
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, SDL_ALPHA_OPAQUE);
    // Clears the bars around the target too; after a present the back buffer's contents cannot be
    // relied on.
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, &target);
    SDL_RenderPresent(renderer_);
}

void SdlPresenter::present_in_surface(const FrameView& screen) {
    SDL_Surface* surface = SDL_GetWindowSurface(window_); // made again after a change of size
    if (surface == nullptr || surface->format->format != kPixelFormat) {
        return;
    }
    const ScreenPlace place = place_screen(scale_, surface->w, surface->h, width_, height_);
    // At a new place, remains of the old picture could show around it, so the surface is blacked
    // out and sent whole once.
    if (!(place == picture_.place())) {
        picture_.set_place(width_, height_, place);
        whole_ = true;
    }
    if (whole_) {
        SDL_FillRect(surface, nullptr, 0);
    }
    picture_.draw(screen, surface->pixels, surface->pitch);
    if (whole_) {
        SDL_UpdateWindowSurface(window_);
        whole_ = false;
    } else {
        // The border is already black on the display, so sending the place's rectangle is enough.
        const SDL_Rect shown{place.x, place.y, place.width, place.height};
        SDL_UpdateWindowSurfaceRects(window_, &shown, 1);
    }
}

} // namespace ca32k
