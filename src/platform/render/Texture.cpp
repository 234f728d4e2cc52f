#include "platform/render/Texture.h"

#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/render/WebRaster.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

namespace eng {
namespace fs = std::filesystem;

namespace {

std::string readFile(const fs::path& file, std::size_t limit) {
    if (limit == 0) return resources::readWholeFile(file).value_or(std::string());
    std::ifstream in(file, std::ios::binary);
    if (!in) return {};
    std::string text(limit, '\0');
    in.read(text.data(), static_cast<std::streamsize>(limit));
    text.resize(static_cast<std::size_t>(in.gcount()));
    return text;
}

std::optional<PixelSize> pngHeaderSize(const std::string& head) {
    static constexpr unsigned char sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // The 24 bytes are the signature (8), the chunk length (4), the name IHDR at 12, then width at
    // 16 and height at 20, both big-endian.
    if (head.size() < 24 ||
        !std::equal(sig, sig + 8, head.begin(),
                    [](unsigned char a, char b) { return a == static_cast<unsigned char>(b); }) ||
        head.compare(12, 4, "IHDR") != 0)
        return std::nullopt;
    auto be32 = [&](std::size_t at) {
        std::uint32_t v = 0;
        for (std::size_t k = 0; k < 4; ++k)
            v = (v << 8) | static_cast<unsigned char>(head[at + k]);
        return v;
    };
    std::uint32_t w = be32(16), h = be32(20);
    // The upper bound also keeps both values well inside int for the casts below.
    if (w == 0 || h == 0 || w > 1u << 24 || h > 1u << 24) return std::nullopt;
    return PixelSize{static_cast<int>(w), static_cast<int>(h)};
}

// A GL driver frees the copies it replaces, and what an upload needed, only once its queued work
// is done; a scene's first frame or a new raster scale makes many copies in one frame, and all of
// the old and the passing memory would be held together. Waiting (one pixel read back) before
// each upload keeps that to one picture at a time; the earlier uploads are done by then anyway,
// so it costs no time worth seeing. Not for the software renderer (no queue) nor in the browser
// (which paces its own work, and where a read-back is dear).
void waitForGpu(const detail::RenderDevice& device) {
#ifndef __EMSCRIPTEN__
    SDL_RendererInfo info{};
    // The wait only saves memory, so if the renderer cannot be queried it is simply left out.
    if (SDL_GetRendererInfo(device.sdl, &info) != 0 || (info.flags & SDL_RENDERER_SOFTWARE)) return;
    SDL_RenderFlush(device.sdl);
    Uint32 pixel = 0;
    const SDL_Rect one{0, 0, 1, 1};
    SDL_RenderReadPixels(device.sdl, &one, SDL_PIXELFORMAT_ARGB8888, &pixel, sizeof pixel);
#else
    (void)device;
#endif
}

} // namespace

Texture::Texture(std::string path, fs::path file, PixelSize size, bool vector)
    : path_(std::move(path)), file_(std::move(file)), size_(size), vector_(vector) {}

std::shared_ptr<Texture> Texture::open(std::string path, const fs::path& file) {
    std::string ext = file.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    bool vector = ext == ".svg";
    std::optional<PixelSize> size;
    if (vector)
        size = svgDocumentSize(readFile(file, 64 * 1024));
    else
        size = pngHeaderSize(readFile(file, 24));
    if (!size) {
        // Sizes only the decoder can tell: decode once.
        SurfacePtr s(IMG_Load(file.string().c_str()));
        if (!s) {
            log::error("Picture \"" + path + "\" cannot be read: " + IMG_GetError());
            return nullptr;
        }
        size = PixelSize{s->w, s->h};
    }
    if (size->width > kMaxSide || size->height > kMaxSide) {
        log::error("Picture \"" + path + "\" declares " + std::to_string(size->width) + " x " +
                   std::to_string(size->height) + " pixels, more than " + std::to_string(kMaxSide) +
                   " on a side; it is not drawn");
        return nullptr;
    }
    return std::shared_ptr<Texture>(new Texture(std::move(path), file, *size, vector));
}

void Texture::setRasterScale(float scale) {
    if (!(scale > 0.f) || scale == scale_) return;
    scale_ = scale;
#ifdef __EMSCRIPTEN__
    // With raster workers a sharper copy serves a smaller scale (a zoom out and back does not
    // make them again), and a copy of a smaller one is drawn until the worker's raster for the
    // new one is there; without (node), the copy follows the scale as on the desktop.
    stale_ = vector_ && (scale > copyScale_ || !webraster::available());
#else
    if (vector_) gpu_.reset();
#endif
}

// Each side is rounded by itself and is at least 1: 100 × 30 at 1.5 gives 150 × 45, and a side of
// 3 at 0.1 stays 1. rasterize() and acquire() must both take their size from here, or they would
// look for different cache files.
PixelSize Texture::rasterSize(float scale) const {
    if (!(scale > 0.f)) scale = 1.f;
    return {std::max(1, static_cast<int>(std::lround(static_cast<float>(size_.width) * scale))),
            std::max(1, static_cast<int>(std::lround(static_cast<float>(size_.height) * scale)))};
}

SurfacePtr Texture::rasterize(float scale) const {
    RasterBounds b;
    SurfacePtr kept = rasterizeKept(scale, b);
    if (!kept || b.whole()) return kept;
    // Back into the whole picture, transparent around the kept pixels.
    SurfacePtr whole(
        SDL_CreateRGBSurfaceWithFormat(0, b.full.width, b.full.height, 32, kept->format->format));
    if (!whole) return nullptr;
    SDL_FillRect(whole.get(), nullptr, 0);
    for (int y = 0; y < b.kept.height; ++y)
        std::memcpy(static_cast<unsigned char*>(whole->pixels) +
                        static_cast<std::ptrdiff_t>(whole->pitch) * (b.y + y) + std::ptrdiff_t{4} * b.x,
                    static_cast<const unsigned char*>(kept->pixels) +
                        static_cast<std::ptrdiff_t>(kept->pitch) * y,
                    std::size_t{4} * static_cast<std::size_t>(b.kept.width));
    return whole;
}

SurfacePtr Texture::rasterizeKept(float scale, RasterBounds& bounds) const {
    RasterBounds* const out = &bounds;
    SurfacePtr s;
    if (vector_) {
        std::string text = readFile(file_, 0);
        const auto [w, h] = rasterSize(scale);
        std::uint64_t key = 0;
        if (rasterCache_) {
            key = RasterCache::hash(text);
            if ((s = rasterCache_->load(key, w, h, out))) return s;
        }
        SDL_RWops* rw = SDL_RWFromConstMem(text.data(), static_cast<int>(text.size()));
        if (rw) {
            s.reset(IMG_LoadSizedSVG_RW(rw, w, h));
            SDL_RWclose(rw);
        }
        if (s && rasterCache_) rasterCache_->store(key, w, h, *s);
    } else {
        s.reset(IMG_Load(file_.string().c_str()));
    }
    if (!s) {
        log::error("Picture \"" + path_ + "\" cannot be decoded: " + IMG_GetError());
        return s;
    }
    const RasterBounds b = opaqueBounds(*s);
    if (!b.whole())
        if (SurfacePtr cut = cropToBounds(*s, b)) {
            bounds = b;
            return cut;
        }
    bounds = {{s->w, s->h}, 0, 0, {s->w, s->h}};
    return s;
}

float Texture::copyScale(const detail::RenderDevice& device) const {
    float scale = vector_ ? scale_ : 1.f;
    if (vector_) {
        // Stay within the renderer's largest texture; a smaller copy only loses sharpness.
        if (device.maxTextureWidth > 0)
            scale =
                std::min(scale, static_cast<float>(device.maxTextureWidth) / static_cast<float>(size_.width));
        if (device.maxTextureHeight > 0)
            scale = std::min(scale,
                             static_cast<float>(device.maxTextureHeight) / static_cast<float>(size_.height));
    }
    return scale;
}

std::optional<RasterJob> Texture::missingRaster(const detail::DevicePtr& device) const {
    if (!device || !vector_ || !rasterCache_ || failed_) return std::nullopt;
    if (gpu_.get(*device) && !stale_) return std::nullopt;
    const auto [w, h] = rasterSize(copyScale(*device));
    std::string text = readFile(file_, 0);
    content_ = RasterCache::hash(text);
    std::error_code ec;
    if (fs::exists(rasterCache_->fileFor(content_, w, h), ec)) return std::nullopt;
    return RasterJob{std::move(text), content_, w, h};
}

SDL_Texture* Texture::acquire(const detail::DevicePtr& device) const {
    if (!device) return nullptr;
    SDL_Texture* const held = gpu_.get(*device);
    if (held && !stale_) return held;
    if (failed_) return nullptr;
    const float scale = copyScale(*device);
    waitForGpu(*device);
    SDL_Texture* t = nullptr;
    RasterBounds bounds;
    if (vector_ && rasterCache_) {
        // Straight from the cache file into the texture: a whole surface beside the texture would
        // add the largest picture's size to the peak each time a scale change remakes them all.
        const auto [w, h] = rasterSize(scale);
        if (!content_) content_ = RasterCache::hash(readFile(file_, 0));
#ifndef __EMSCRIPTEN__
        t = rasterCache_->upload(device->sdl, content_, w, h, &bounds);
#else
        // A copy at a former scale is replaced when the new raster is there, one a frame, so
        // that a scale change makes no long frame; meanwhile the former copy is drawn.
        if (held) {
            if (!webraster::arrived(*rasterCache_, content_, w, h)) {
                if (webraster::request(*rasterCache_, file_, content_, w, h)) return held;
            } else if (!webraster::mayReplace()) {
                return held;
            }
        }
        t = rasterCache_->upload(device->sdl, content_, w, h, &bounds);
        if (t)
            webraster::forget(*rasterCache_, content_, w, h);
        else if (webraster::request(*rasterCache_, file_, content_, w, h))
            return held; // a worker is making it; drawn once it is there
#endif
    }
    if (!t) {
        SurfacePtr s = rasterizeKept(scale, bounds);
        if (!s) {
            failed_ = true;
            return nullptr;
        }
        t = SDL_CreateTextureFromSurface(device->sdl, s.get());
    }
    if (!t) {
        log::error("Picture \"" + path_ + "\" cannot be uploaded: " + SDL_GetError());
        failed_ = true;
        return nullptr;
    }
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    gpu_.set(device, t);
    bounds_ = bounds;
    stale_ = false;
    copyScale_ = scale;
    return t;
}

// Callers asking for the same path share one Texture. New ones receive the current raster scale
// and cache here, before anyone can draw them.
std::shared_ptr<Texture> TextureStore::get(std::string_view path) {
    std::string key(path);
    if (auto it = cache_.find(key); it != cache_.end()) return it->second;
    auto file = resources::find(path, ResourceKind::Picture);
    if (!file && !resources::isSafePath(path)) return nullptr; // refused and logged: not cached
    std::shared_ptr<Texture> tex = file ? Texture::open(key, *file) : nullptr;
    if (tex) {
        tex->setRasterScale(scale_);
        tex->setRasterCache(rasterCache_);
    }
    // A picture that was not found or could not be opened is stored as null, so the search is not
    // repeated and its errors are not logged again.
    cache_.emplace(std::move(key), tex);
    return tex;
}

void TextureStore::setRasterCacheFolder(const fs::path& folder) {
    if (folder.empty())
        rasterCache_.reset();
    else
        rasterCache_ = std::make_shared<const RasterCache>(folder);
}

// A use count of 1 means that only the store still holds the picture. Null entries stay, so
// pictures known to be absent are not searched for again. Returns how many were removed.
std::size_t TextureStore::dropUnheld() {
    return std::erase_if(cache_,
                         [](const auto& entry) { return entry.second && entry.second.use_count() == 1; });
}

void TextureStore::setRasterScale(float scale) {
    // Infinity passes the first test, so it needs the second; NaN fails the first.
    if (!(scale > 0.f) || !std::isfinite(scale)) {
        log::error("Raster scale must be positive, ignored: " + std::to_string(scale));
        return;
    }
    scale_ = scale;
    // Pictures in the store change now, later ones take scale_ in get(). Null entries stand for
    // pictures that could not be opened.
    for (auto& [path, tex] : cache_)
        if (tex) tex->setRasterScale(scale);
}

} // namespace eng
