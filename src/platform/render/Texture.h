#pragma once
// Pictures by resource path. A texture always knows its logical size (an SVG's document size,
// a PNG's pixel size) without decoding the pixels, so layout works with no renderer at all.
// The GPU copy is made on first draw; an SVG is rasterised at logical size times the raster
// scale, so it is sharp on big screens and cheap on small ones.
#include "platform/core/Math.h"
#include "platform/render/RenderTypes.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace eng {

class Texture {
  public:
    /// Opens the picture file and reads its logical size; logs an error and returns null when
    /// the file cannot be read as a picture. `path` is the resource path, kept for messages.
    static std::shared_ptr<Texture> open(std::string path, const std::filesystem::path& file);

    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    /// Resource path the texture was loaded from.
    const std::string& path() const { return path_; }
    /// Logical width in picture pixels.
    int width() const { return size_.width; }
    /// Logical height in picture pixels.
    int height() const { return size_.height; }
    /// Logical size in picture pixels.
    PixelSize size() const { return size_; }
    /// True for a vector picture (SVG), which is rasterised at the raster scale.
    bool isVector() const { return vector_; }

    /// Scale the GPU copy is rasterised at; a change frees the copy, remade on next draw.
    void setRasterScale(float scale);
    /// Current raster scale (1 by default).
    float rasterScale() const { return scale_; }

    /// New surface with the pixels: an SVG at logical size times `scale`, a PNG as stored
    /// (scale ignored). Null, with an error line, when decoding fails.
    SurfacePtr rasterize(float scale = 1.f) const;

    /// The GPU copy for `device`, made now if missing (used by Renderer). Null when the
    /// picture cannot be decoded; the error is logged once.
    SDL_Texture* acquire(const detail::DevicePtr& device) const;

  private:
    Texture(std::string path, std::filesystem::path file, PixelSize size, bool vector);

    std::string path_;
    std::filesystem::path file_;
    PixelSize size_;
    bool vector_ = false;
    float scale_ = 1.f;
    mutable detail::GpuCopy gpu_;
    mutable bool failed_ = false;
};

/// Logical size of an SVG document from its root element (width/height with units, else the
/// viewBox); nothing when the document gives neither and only rasterising would tell.
std::optional<PixelSize> svgDocumentSize(std::string_view svgText);

/// Cache of textures by resource path ("img/heart" finds img/heart.svg, then img/heart.png).
class TextureStore {
  public:
    TextureStore() = default;
    TextureStore(const TextureStore&) = delete;
    TextureStore& operator=(const TextureStore&) = delete;

    /// The texture for `path`; null when absent (remembered, so later calls do not search
    /// again) or refused by the resource store (which logs the error line).
    std::shared_ptr<Texture> get(std::string_view path);

    /// Sets the raster scale (the screen scale factor) for all textures, present and future.
    /// Values that are not positive are ignored with an error line.
    void setRasterScale(float scale);
    /// The current raster scale.
    float rasterScale() const { return scale_; }

    /// Forgets all textures and misses (held textures stay valid for their holders).
    void clear() { cache_.clear(); }
    /// Number of cached entries, misses included.
    std::size_t size() const { return cache_.size(); }

  private:
    std::unordered_map<std::string, std::shared_ptr<Texture>> cache_; // null value = missing
    float scale_ = 1.f;
};

} // namespace eng
