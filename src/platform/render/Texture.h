#pragma once
// Pictures by resource path. A texture always knows its logical size (an SVG's document size,
// a PNG's pixel size) without decoding the pixels, so layout works with no renderer at all.
// The GPU copy is made on first draw; an SVG is rasterised at logical size times the raster
// scale, so it is sharp on big screens and cheap on small ones. A raster keeps only its opaque
// bounds (plus one transparent texel of margin) and where they lie in the whole picture: the
// drawing cuts each quad to them, so that a frame blends only what can show (a character layer
// drawn on a full-body canvas is a small picture at its place).
#include "platform/core/Math.h"
#include "platform/render/RenderTypes.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace eng {

/// Where the kept pixels of a raster lie in the whole picture as rasterised: the bounds of its
/// texels that are not fully transparent, one texel of margin around them (so that filtering at
/// the edge is as without the cut), within the whole raster of full.width x full.height.
struct RasterBounds {
    PixelSize full;
    int x = 0, y = 0;
    PixelSize kept;
    /// Nothing is cut away.
    bool whole() const { return x == 0 && y == 0 && kept == full; }
    constexpr bool operator==(const RasterBounds&) const = default;
};

/// The opaque bounds of `pixels` as above; the whole picture for one without alpha, one
/// transparent texel at the top-left for one that is wholly transparent.
RasterBounds opaqueBounds(SDL_Surface& pixels);
/// A new surface with the pixels of `pixels` within `bounds` (null when it cannot be made).
SurfacePtr cropToBounds(SDL_Surface& pixels, const RasterBounds& bounds);

/// Pictures rasterised in earlier runs, one file per picture content and raster size in one
/// folder, so that a start does not rasterise again what an earlier one did. A file that does
/// not check out (size, header, checksum) is a miss and is written again; files are written
/// whole under a temporary name and then renamed, so a crash leaves no half file under a real
/// name. File names are made of hex digits only: nothing is ever read or written outside the
/// folder.
class RasterCache {
  public:
    /// `logs` false: failures are not logged (a worker thread; the log is the main thread's).
    explicit RasterCache(std::filesystem::path folder, bool logs = true)
        : folder_(std::move(folder)), logs_(logs) {}
    const std::filesystem::path& folder() const { return folder_; }

    /// The file for a picture whose source has hash `content`, rasterised to fit `w` x `h`.
    std::filesystem::path fileFor(std::uint64_t content, int w, int h) const;
    /// The stored pixels (the opaque bounds only; `bounds` gets where they lie), or null when
    /// absent or damaged (a damaged file, or one of an older format, is logged and removed).
    SurfacePtr load(std::uint64_t content, int w, int h, RasterBounds* bounds = nullptr) const;
    /// The stored pixels as a texture of `renderer`, read and uploaded a strip at a time (no
    /// whole copy beside the texture); null as for load().
    SDL_Texture* upload(SDL_Renderer* renderer, std::uint64_t content, int w, int h,
                        RasterBounds* bounds = nullptr) const;
    /// Stores the opaque bounds of the whole raster `pixels`; false (logged once per cache)
    /// when the folder cannot be written.
    bool store(std::uint64_t content, int w, int h, SDL_Surface& pixels) const;
    /// Rasterises the SVG text `svg` (hash `content`) to fit `w` x `h` and stores it; false when
    /// it cannot be rasterised or stored. Safe on any thread with a cache of the thread's own.
    bool storeSvg(std::string_view svg, std::uint64_t content, int w, int h) const;

    /// Hash of a picture's source bytes, the cache's key with the raster size.
    static std::uint64_t hash(std::string_view bytes);

  private:
    void dropDamaged(const std::filesystem::path& file, bool older) const;

    std::filesystem::path folder_;
    bool logs_ = true;
    mutable bool writeFailed_ = false;
};

/// A vector picture's raster that is wanted and neither a device's copy nor in the raster cache.
struct RasterJob {
    std::string svg;           // the source text
    std::uint64_t content = 0; // its hash, the cache's key
    int w = 0, h = 0;
};

/// Rasterises `jobs` into the cache folder `folder` on a few threads at once and waits for them
/// (a cold start's pictures take several cores instead of one). A job that fails is left to the
/// draw, which rasterises it again and reports it.
void rasterizeTogether(const std::filesystem::path& folder, std::vector<RasterJob> jobs);

/// The user's cache folder for `app` ($XDG_CACHE_HOME/app/pictures, else ~/.cache/app/pictures);
/// empty when neither variable is set or `app` is not a plain folder name.
std::filesystem::path defaultRasterCacheFolder(std::string_view app);

class Texture {
  public:
    /// A picture whose file declares more pixels than this on a side is refused (one error line
    /// when it is opened): its raster alone would take gigabytes.
    static constexpr int kMaxSide = 8192;

    /// Opens the picture file and reads its logical size; logs an error and returns null when
    /// the file cannot be read as a picture or is larger than kMaxSide on a side. `path` is the
    /// resource path, kept for messages.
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

    /// New surface with the whole picture: an SVG at logical size times `scale` (from the
    /// raster cache when one is set and holds it), a PNG as stored (scale ignored). Null, with
    /// an error line, when decoding fails.
    SurfacePtr rasterize(float scale = 1.f) const;
    /// The same pixels within their opaque bounds, as the GPU copy holds them; `bounds` gets
    /// where they lie in the whole picture.
    SurfacePtr rasterizeKept(float scale, RasterBounds& bounds) const;
    /// Where rasterised SVG pixels are kept across runs; null for none.
    void setRasterCache(std::shared_ptr<const RasterCache> cache) { rasterCache_ = std::move(cache); }

    /// The GPU copy for `device`, made now if missing (used by Renderer). Null when the
    /// picture cannot be decoded; the error is logged once.
    SDL_Texture* acquire(const detail::DevicePtr& device) const;
    /// The raster acquire() would have to make for `device` by rasterising: none when the
    /// device holds a current copy, the picture is not an SVG, there is no raster cache, or the
    /// cache holds it.
    std::optional<RasterJob> missingRaster(const detail::DevicePtr& device) const;
    /// Where the GPU copy's pixels lie in the whole raster (valid once acquire gave a copy).
    const RasterBounds& rasterBounds() const { return bounds_; }

  private:
    Texture(std::string path, std::filesystem::path file, PixelSize size, bool vector);
    PixelSize rasterSize(float scale) const;
    float copyScale(const detail::RenderDevice& device) const;

    std::string path_;
    std::filesystem::path file_;
    PixelSize size_;
    bool vector_ = false;
    float scale_ = 1.f;
    std::shared_ptr<const RasterCache> rasterCache_;
    mutable detail::GpuCopy gpu_;
    mutable RasterBounds bounds_;
    mutable bool failed_ = false;
    mutable std::uint64_t content_ = 0; // the raster cache's key, once read
    mutable bool stale_ = false;        // the GPU copy is of a former scale (the browser)
    mutable float copyScale_ = 0.f;     // the scale of the GPU copy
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

    /// Keeps SVG rasters across runs in `folder` (created when first written); an empty path
    /// turns that off. Applies to textures opened later. In the browser the folder is memory,
    /// which the raster workers fill (platform/render/WebRaster.h).
    void setRasterCacheFolder(const std::filesystem::path& folder);
    /// The raster cache in use, or null.
    const std::shared_ptr<const RasterCache>& rasterCache() const { return rasterCache_; }

    /// Forgets all textures and misses (held textures stay valid for their holders).
    void clear() { cache_.clear(); }
    /// Forgets the textures nobody but the store holds, freeing their GPU copies; misses stay.
    /// Returns how many went.
    std::size_t dropUnheld();
    /// Number of cached entries, misses included.
    std::size_t size() const { return cache_.size(); }

  private:
    std::unordered_map<std::string, std::shared_ptr<Texture>> cache_; // null value = missing
    float scale_ = 1.f;
    std::shared_ptr<const RasterCache> rasterCache_;
};

} // namespace eng
