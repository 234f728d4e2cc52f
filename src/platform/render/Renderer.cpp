#include "platform/render/Renderer.h"

#include "platform/core/Log.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>

namespace eng {

namespace {

constexpr std::array<Vec2, 4> kFullUv = {Vec2{0, 1}, Vec2{1, 1}, Vec2{1, 0}, Vec2{0, 0}};
// Two triangles over the corners in order bottom-left, bottom-right, top-right, top-left.
constexpr int kQuadIndices[6] = {0, 1, 2, 0, 2, 3};

SDL_Color toSdl(Color c) {
    return {detail::toByte(c.r), detail::toByte(c.g), detail::toByte(c.b), detail::toByte(c.a)};
}

std::uint64_t nextSerial() {
    static std::uint64_t serial = 0;
    return ++serial;
}

} // namespace

std::unique_ptr<Renderer> Renderer::create(const RendererOptions& options) {
    // The software renderer would otherwise present through a hidden GL texture, which costs
    // tens of megabytes and start-up time; only the software path reads this hint.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // Picking a driver explicitly turns command batching off unless asked for.
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");

    std::unique_ptr<Renderer> r(new Renderer());
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        log::error(std::string("Video cannot start: ") + SDL_GetError());
        return nullptr;
    }
    r->videoStarted_ = true;

    Uint32 windowFlags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.hidden) windowFlags |= SDL_WINDOW_HIDDEN;
    r->window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  options.width, options.height, windowFlags);
    if (!r->window_) {
        log::error(std::string("Window cannot be made: ") + SDL_GetError());
        return nullptr;
    }

    const Uint32 vsync = options.vsync ? SDL_RENDERER_PRESENTVSYNC : 0;
    SDL_Renderer* sdl = nullptr;
    if (!options.software) {
        sdl = SDL_CreateRenderer(r->window_, -1, SDL_RENDERER_ACCELERATED | vsync);
        if (!sdl) log::info(std::string("No accelerated renderer (") + SDL_GetError() + "), using software");
    }
    if (!sdl) sdl = SDL_CreateRenderer(r->window_, -1, SDL_RENDERER_SOFTWARE);
    if (!sdl) {
        log::error(std::string("Renderer cannot be made: ") + SDL_GetError());
        return nullptr;
    }

    auto device = std::make_shared<detail::RenderDevice>();
    device->sdl = sdl;
    device->serial = nextSerial();
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(sdl, &info) == 0) {
        r->driver_ = info.name ? info.name : "";
        r->software_ = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
        device->maxTextureWidth = info.max_texture_width;
        device->maxTextureHeight = info.max_texture_height;
    }
    r->device_ = std::move(device);
    // Untextured geometry uses the draw blend mode, which is "none" by default.
    SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_BLEND);
    return r;
}

Renderer::~Renderer() {
    if (device_) {
        SDL_Renderer* sdl = device_->sdl;
        // Textures still alive see the renderer gone and leave their copies alone: SDL frees
        // them with the renderer.
        device_.reset();
        SDL_DestroyRenderer(sdl);
    }
    if (window_) SDL_DestroyWindow(window_);
    if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

PixelSize Renderer::outputSize() const {
    PixelSize s;
    SDL_GetRendererOutputSize(device_->sdl, &s.width, &s.height);
    return s;
}

bool Renderer::toggleFullscreen() {
    const bool full = !isFullscreen();
    if (SDL_SetWindowFullscreen(window_, full ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
        log::error(std::string("Full screen cannot be switched: ") + SDL_GetError());
    return isFullscreen();
}

bool Renderer::isFullscreen() const {
    return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
}

void Renderer::begin(Color clear) {
    const SDL_Color c = toSdl(clear);
    SDL_SetRenderDrawColor(device_->sdl, c.r, c.g, c.b, c.a);
    SDL_RenderClear(device_->sdl);
}

void Renderer::drawTextured(SDL_Texture* tex, const std::array<Vec2, 4>& corners,
                            const std::array<Vec2, 4>& uv, Color tint) {
    const SDL_Color col = toSdl(tint);
    if (col.a == 0) return;
    // The software renderer draws large, partly off-screen triangles with wrong texture
    // coordinates and is slow for tinted geometry; a quad that is a (turned) rectangle goes
    // through its copy path instead.
    if (software_ && copyRectangle(tex, corners, uv, tint)) return;
    SDL_Vertex v[4];
    for (int i = 0; i < 4; ++i)
        v[i] = SDL_Vertex{{corners[i].x, corners[i].y}, col, {uv[i].x, uv[i].y}};
    SDL_RenderGeometry(device_->sdl, tex, v, 4, kQuadIndices, 6);
}

bool Renderer::copyRectangle(SDL_Texture* tex, const std::array<Vec2, 4>& c, const std::array<Vec2, 4>& uv,
                             Color tint) {
    const SDL_Color col = toSdl(tint);
    const Vec2 e1 = c[1] - c[0], e3 = c[3] - c[0];
    const float w = e1.length(), h = e3.length();
    if (w <= 0 || h <= 0) return true; // nothing to draw
    const float dot = e1.x * e3.x + e1.y * e3.y;
    if (std::abs(dot) > 1e-3f * w * h) return false; // sheared: only geometry can draw it
    // Turned copies are slow in software; geometry is fine for turned quads on the screen.
    const bool axisAligned = std::abs(e1.y) < 1e-3f * w;
    if (!axisAligned) {
        int ow = 0, oh = 0;
        SDL_GetRendererOutputSize(device_->sdl, &ow, &oh);
        bool inside = true;
        for (const Vec2& p : c)
            inside = inside && p.x >= 0 && p.y >= 0 && p.x <= ow && p.y <= oh;
        if (inside) return false;
    }
    int tw = 0, th = 0;
    if (SDL_QueryTexture(tex, nullptr, nullptr, &tw, &th) != 0) return false;
    // Corners run bottom-left, bottom-right, top-right, top-left; texture coordinates have their
    // origin at the top-left.
    const float u0 = uv[0].x, u1 = uv[1].x, vTop = uv[3].y, vBottom = uv[0].y;
    if (u1 <= u0 || vBottom <= vTop) return false;
    SDL_Rect src{static_cast<int>(std::lround(u0 * tw)), static_cast<int>(std::lround(vTop * th)),
                 std::max(1, static_cast<int>(std::lround((u1 - u0) * tw))),
                 std::max(1, static_cast<int>(std::lround((vBottom - vTop) * th)))};
    const Vec2 centre = (c[0] + c[2]) * 0.5f;
    SDL_FRect dst{centre.x - w * 0.5f, centre.y - h * 0.5f, w, h};
    const double angle = std::atan2(e1.y, e1.x) * 180.0 / 3.14159265358979323846;
    // Screen y points down: an unmirrored quad has its top edge towards negative y.
    const float cross = e1.x * e3.y - e1.y * e3.x;
    const SDL_RendererFlip flip = cross > 0 ? SDL_FLIP_VERTICAL : SDL_FLIP_NONE;
    if (axisAligned && e1.x > 0 && flip == SDL_FLIP_NONE) {
        // A scaled copy that crosses the screen's edge is first stretched whole into a
        // temporary picture of its full size: tens of megabytes for a zoomed-in backdrop. Copy
        // only the texels on the screen (whole ones, so the scale stays the same).
        int ow = 0, oh = 0;
        SDL_GetRendererOutputSize(device_->sdl, &ow, &oh);
        const float px = dst.w / static_cast<float>(src.w), py = dst.h / static_cast<float>(src.h);
        const int x0 = std::max(0, static_cast<int>(std::floor(-dst.x / px)));
        const int x1 = std::min(src.w, static_cast<int>(std::ceil((static_cast<float>(ow) - dst.x) / px)));
        const int y0 = std::max(0, static_cast<int>(std::floor(-dst.y / py)));
        const int y1 = std::min(src.h, static_cast<int>(std::ceil((static_cast<float>(oh) - dst.y) / py)));
        if (x1 <= x0 || y1 <= y0) return true; // off the screen
        dst = {dst.x + static_cast<float>(x0) * px, dst.y + static_cast<float>(y0) * py,
               static_cast<float>(x1 - x0) * px, static_cast<float>(y1 - y0) * py};
        src = {src.x + x0, src.y + y0, x1 - x0, y1 - y0};
    }
    SDL_SetTextureColorMod(tex, col.r, col.g, col.b);
    SDL_SetTextureAlphaMod(tex, col.a);
    SDL_RenderCopyExF(device_->sdl, tex, &src, &dst, angle, nullptr, flip);
    SDL_SetTextureColorMod(tex, 255, 255, 255);
    SDL_SetTextureAlphaMod(tex, 255);
    return true;
}

namespace {
// Cuts a quad of the whole picture to the part its GPU copy keeps (the opaque bounds): the corners
// move in along the quad's edges and the texture coordinates become the copy's. False when the
// quad shows nothing of it.
bool cutToBounds(const RasterBounds& b, std::array<Vec2, 4>& c, std::array<Vec2, 4>& uv) {
    if (b.whole() || b.full.width <= 0 || b.full.height <= 0) return true;
    const float fw = static_cast<float>(b.full.width), fh = static_cast<float>(b.full.height);
    const float ku0 = static_cast<float>(b.x) / fw, ku1 = static_cast<float>(b.x + b.kept.width) / fw;
    const float kvTop = static_cast<float>(b.y) / fh, kvBottom = static_cast<float>(b.y + b.kept.height) / fh;
    // Corners run bottom-left, bottom-right, top-right, top-left; v grows downwards.
    const float u0 = uv[0].x, u1 = uv[1].x, vTop = uv[3].y, vBottom = uv[0].y;
    if (!(u1 > u0) || !(vBottom > vTop)) return true; // not an upright region: left as it is
    const float a0 = std::max(u0, ku0), a1 = std::min(u1, ku1);
    const float top = std::max(vTop, kvTop), bottom = std::min(vBottom, kvBottom);
    if (!(a1 > a0) || !(bottom > top)) return false;
    const Vec2 origin = c[0], across = c[1] - c[0], up = c[3] - c[0];
    auto at = [&](float u, float v) {
        return origin + across * ((u - u0) / (u1 - u0)) + up * ((vBottom - v) / (vBottom - vTop));
    };
    c = {at(a0, bottom), at(a1, bottom), at(a1, top), at(a0, top)};
    auto local = [&](float u, float v) {
        return Vec2{(u - ku0) / (ku1 - ku0), (v - kvTop) / (kvBottom - kvTop)};
    };
    uv = {local(a0, bottom), local(a1, bottom), local(a1, top), local(a0, top)};
    return true;
}
} // namespace

void Renderer::drawQuad(const Sprite& sprite, const std::array<Vec2, 4>& screenCorners, Color tint) {
    if (!sprite.texture() || sprite.rect().width <= 0 || sprite.rect().height <= 0) return;
    SDL_Texture* t = sprite.texture()->acquire(device_);
    if (!t) return;
    std::array<Vec2, 4> corners = screenCorners, uv = sprite.uvCorners();
    if (cutToBounds(sprite.texture()->rasterBounds(), corners, uv)) drawTextured(t, corners, uv, tint);
}

void Renderer::drawQuads(const Sprite& sprite, const std::vector<std::array<Vec2, 4>>& corners,
                         const std::vector<Color>& tints) {
    if (corners.empty() || corners.size() != tints.size()) return;
    if (!sprite.texture() || sprite.rect().width <= 0 || sprite.rect().height <= 0) return;
    SDL_Texture* t = sprite.texture()->acquire(device_);
    if (!t) return;
    const std::array<Vec2, 4>& uv = sprite.uvCorners();
    if (software_) { // its copy path is faster than its geometry, one quad at a time
        for (size_t q = 0; q < corners.size(); ++q)
            drawTextured(t, corners[q], uv, tints[q]);
        return;
    }
    std::vector<SDL_Vertex> v;
    std::vector<int> idx;
    v.reserve(corners.size() * 4);
    idx.reserve(corners.size() * 6);
    for (size_t q = 0; q < corners.size(); ++q) {
        const SDL_Color col = toSdl(tints[q]);
        if (col.a == 0) continue;
        const int base = static_cast<int>(v.size());
        for (int i = 0; i < 4; ++i)
            v.push_back(
                SDL_Vertex{{corners[q][static_cast<size_t>(i)].x, corners[q][static_cast<size_t>(i)].y},
                           col,
                           {uv[static_cast<size_t>(i)].x, uv[static_cast<size_t>(i)].y}});
        for (int i : kQuadIndices)
            idx.push_back(base + i);
    }
    if (!v.empty())
        SDL_RenderGeometry(device_->sdl, t, v.data(), static_cast<int>(v.size()), idx.data(),
                           static_cast<int>(idx.size()));
}

void Renderer::drawGuiTexture(const Texture& texture, Rect guiRect, Color tint) {
    SDL_Texture* t = texture.acquire(device_);
    if (!t) return;
    std::array<Vec2, 4> corners = guiCorners(guiRect), uv = kFullUv;
    if (cutToBounds(texture.rasterBounds(), corners, uv)) drawTextured(t, corners, uv, tint);
}

void Renderer::drawText(const TextImage& text, const std::array<Vec2, 4>& screenCorners, Color tint) {
    if (SDL_Texture* t = text.acquire(device_)) drawTextured(t, screenCorners, kFullUv, tint);
}

void Renderer::drawText(const TextImage& text, Vec2 topLeft, Color tint) {
    drawText(text,
             guiCorners(
                 {topLeft.x, topLeft.y, static_cast<float>(text.width()), static_cast<float>(text.height())}),
             tint);
}

void Renderer::fillQuad(const std::array<Vec2, 4>& screenCorners, Color color) {
    const SDL_Color col = toSdl(color);
    if (col.a == 0) return;
    SDL_Vertex v[4];
    for (int i = 0; i < 4; ++i)
        v[i] = SDL_Vertex{{screenCorners[i].x, screenCorners[i].y}, col, {0, 0}};
    SDL_RenderGeometry(device_->sdl, nullptr, v, 4, kQuadIndices, 6);
}

void Renderer::present() {
#ifndef __EMSCRIPTEN__
    // A GL driver queues frames as fast as they come unless the display paces it (no vsync, an
    // offscreen or virtual display), and the queue grows without bound. Reading one pixel of the
    // frame before it is shown waits until it is drawn, so at most one frame is ever queued. Not
    // after the swap: Mesa's software GL then reads a buffer that a resize of the window has
    // just freed. The browser paces its own.
    if (!software_) {
        Uint32 pixel = 0;
        const SDL_Rect one{0, 0, 1, 1};
        SDL_RenderReadPixels(device_->sdl, &one, SDL_PIXELFORMAT_ARGB8888, &pixel, sizeof pixel);
    }
#endif
    SDL_RenderPresent(device_->sdl);
}

SurfacePtr Renderer::readPixels() const {
    const PixelSize size = outputSize();
    SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, size.width, size.height, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!s) return nullptr;
    if (SDL_RenderReadPixels(device_->sdl, nullptr, SDL_PIXELFORMAT_ARGB8888, s->pixels, s->pitch) != 0) {
        log::error(std::string("Frame cannot be read back: ") + SDL_GetError());
        return nullptr;
    }
    return s;
}

bool Renderer::readPixelsToPNG(const std::filesystem::path& file) const {
    SurfacePtr s = readPixels();
    if (!s) return false;
    if (IMG_SavePNG(s.get(), file.string().c_str()) != 0) {
        log::error("Screenshot cannot be written to " + file.string() + ": " + IMG_GetError());
        return false;
    }
    return true;
}

bool Renderer::waitUntilDrawn() const {
    Uint32 pixel = 0;
    SDL_Rect one{0, 0, 1, 1};
    return SDL_RenderReadPixels(device_->sdl, &one, SDL_PIXELFORMAT_ARGB8888, &pixel, sizeof pixel) == 0;
}

} // namespace eng
