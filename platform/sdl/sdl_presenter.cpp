#include "platform/sdl/sdl_presenter.h"

#include "platform/kit/rgb888.h"

#include <cstdint>
#include <cstdio>

namespace ca32k {

SdlPresenter::~SdlPresenter() {
    close();
}

void SdlPresenter::close() {
    if (texture_ != nullptr) {
        SDL_DestroyTexture(texture_);
        texture_ = nullptr;
    }
}

bool SdlPresenter::open(SDL_Renderer* renderer, int width, int height) {
    renderer_ = renderer;
    width_ = width;
    height_ = height;
    SDL_RendererInfo info{};
    widen_to_32_bits_ =
        SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    const Uint32 format = widen_to_32_bits_ ? SDL_PIXELFORMAT_RGB888 : SDL_PIXELFORMAT_RGB555;
    texture_ = SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_STREAMING, width, height);
    if (texture_ == nullptr) {
        std::fprintf(stderr, "ca32k: cannot make a texture of the screen's size: %s\n",
                     SDL_GetError());
        return false;
    }
    SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
    return true;
}

void SdlPresenter::upload(const FrameView& screen) {
    if (!widen_to_32_bits_) {
        SDL_UpdateTexture(texture_, nullptr, screen.rows,
                          static_cast<int>(screen.stride * sizeof(std::uint16_t)));
        return;
    }
    void* texels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture_, nullptr, &texels, &pitch) != 0) {
        return;
    }
    for (int y = 0; y < height_; ++y) {
        const std::uint16_t* row = screen.row(y);
        auto* out = reinterpret_cast<std::uint32_t*>(static_cast<char*>(texels) +
                                                     static_cast<std::ptrdiff_t>(y) * pitch);
        for (int x = 0; x < width_; ++x) {
            out[x] = rgb888(row[x]); // SDL's RGB888 is 0x00RRGGBB
        }
    }
    SDL_UnlockTexture(texture_);
}

void SdlPresenter::present(const FrameView& screen) {
    upload(screen);
    show_uploaded();
}

void SdlPresenter::show_uploaded() {
    int output_width = 0;
    int output_height = 0;
    SDL_GetRendererOutputSize(renderer_, &output_width, &output_height);
    const ScreenPlace place = place_screen(scale_, output_width, output_height, width_, height_);
    const SDL_Rect target{place.x, place.y, place.width, place.height};
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, SDL_ALPHA_OPAQUE);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, &target);
    SDL_RenderPresent(renderer_);
}

} // namespace ca32k
