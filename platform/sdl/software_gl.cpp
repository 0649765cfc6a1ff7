#include "platform/sdl/software_gl.h"

#include <initializer_list>
#include <string_view>

namespace ca32k {

namespace {

constexpr unsigned kGlRenderer = 0x1F01; // GL_RENDERER, the same in OpenGL and OpenGL ES
using GetString = const unsigned char* (*)(unsigned);

} // namespace

bool draws_with_software_gl(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 ||
        std::string_view(info.name).rfind("opengl", 0) != 0) {
        return false;
    }
    // An SDL OpenGL renderer leaves its context current on the thread that made it.
    const auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    if (SDL_GL_GetCurrentContext() == nullptr || get_string == nullptr) {
        return false;
    }
    const auto* name = reinterpret_cast<const char*>(get_string(kGlRenderer));
    if (name == nullptr) {
        return false;
    }
    const std::string_view text = name;
    for (const std::string_view rasteriser : {"llvmpipe", "softpipe", "Software Rasterizer"}) {
        if (text.find(rasteriser) != std::string_view::npos) {
            return true;
        }
    }
    return false;
}

} // namespace ca32k
