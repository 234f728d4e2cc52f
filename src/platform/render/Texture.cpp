#include "platform/render/Texture.h"

#include "platform/core/Log.h"
#include "platform/core/Number.h"
#include "platform/core/Resources.h"
#include "platform/render/WebRaster.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace eng {
namespace fs = std::filesystem;

namespace {

std::string readFile(const fs::path& file, std::size_t limit) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return {};
    std::string text;
    if (limit == 0) {
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } else {
        text.resize(limit);
        in.read(text.data(), static_cast<std::streamsize>(limit));
        text.resize(static_cast<std::size_t>(in.gcount()));
    }
    return text;
}

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Skips the prolog (declaration, comments, doctype, processing instructions) and returns the
// attribute text of the root <svg> element, or nothing when the root is something else.
std::optional<std::string_view> rootSvgAttributes(std::string_view t) {
    std::size_t i = 0;
    if (t.substr(0, 3) == "\xEF\xBB\xBF") i = 3;
    while (i < t.size()) {
        while (i < t.size() && isSpace(t[i]))
            ++i;
        if (t.substr(i, 4) == "<!--") {
            std::size_t e = t.find("-->", i + 4);
            if (e == std::string_view::npos) return std::nullopt;
            i = e + 3;
        } else if (t.substr(i, 2) == "<?") {
            std::size_t e = t.find("?>", i + 2);
            if (e == std::string_view::npos) return std::nullopt;
            i = e + 2;
        } else if (t.substr(i, 2) == "<!") {
            // DOCTYPE, possibly with an internal subset in brackets.
            int depth = 0;
            std::size_t j = i + 2;
            for (; j < t.size(); ++j) {
                if (t[j] == '[')
                    ++depth;
                else if (t[j] == ']')
                    --depth;
                else if (t[j] == '>' && depth <= 0)
                    break;
            }
            if (j >= t.size()) return std::nullopt;
            i = j + 1;
        } else {
            break;
        }
    }
    if (t.substr(i, 4) != "<svg" || i + 4 >= t.size() ||
        !(isSpace(t[i + 4]) || t[i + 4] == '>' || t[i + 4] == '/'))
        return std::nullopt;
    std::size_t start = i + 4;
    char quote = 0;
    for (std::size_t j = start; j < t.size(); ++j) {
        char c = t[j];
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            return t.substr(start, j - start);
        }
    }
    return std::nullopt;
}

std::optional<std::string_view> attribute(std::string_view attrs, std::string_view name) {
    std::size_t i = 0;
    while (i < attrs.size()) {
        while (i < attrs.size() && (isSpace(attrs[i]) || attrs[i] == '/'))
            ++i;
        std::size_t nameStart = i;
        while (i < attrs.size() && !isSpace(attrs[i]) && attrs[i] != '=')
            ++i;
        std::string_view n = attrs.substr(nameStart, i - nameStart);
        while (i < attrs.size() && isSpace(attrs[i]))
            ++i;
        if (i >= attrs.size() || attrs[i] != '=') {
            if (n.empty()) return std::nullopt;
            continue; // attribute without value
        }
        ++i;
        while (i < attrs.size() && isSpace(attrs[i]))
            ++i;
        if (i >= attrs.size() || (attrs[i] != '"' && attrs[i] != '\'')) return std::nullopt;
        char q = attrs[i++];
        std::size_t valueStart = i;
        std::size_t end = attrs.find(q, i);
        if (end == std::string_view::npos) return std::nullopt;
        if (n == name) return attrs.substr(valueStart, end - valueStart);
        i = end + 1;
    }
    return std::nullopt;
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && isSpace(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back()))
        s.remove_suffix(1);
    return s;
}

// A length in pixels at 96 dpi, as the rasteriser reads it; 0 when it does not give an
// absolute length (percentages), nothing when only the rasteriser could tell (em, ex, junk).
std::optional<float> lengthPx(std::string_view text) {
    text = trim(text);
    float v = 0;
    auto [ptr, ec] = eng::fromChars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc()) return std::nullopt;
    std::string_view unit =
        trim(std::string_view(ptr, static_cast<std::size_t>(text.data() + text.size() - ptr)));
    constexpr float dpi = 96.f;
    if (unit.empty() || unit == "px") return v;
    if (unit == "pt") return v / 72.f * dpi;
    if (unit == "pc") return v / 6.f * dpi;
    if (unit == "mm") return v / 25.4f * dpi;
    if (unit == "cm") return v / 2.54f * dpi;
    if (unit == "in") return v * dpi;
    if (unit == "%") return 0.f;
    return std::nullopt;
}

std::optional<std::array<float, 4>> viewBox(std::string_view text) {
    std::array<float, 4> box{};
    const char* p = text.data();
    const char* end = text.data() + text.size();
    for (float& f : box) {
        while (p < end && (isSpace(*p) || *p == ','))
            ++p;
        auto [next, ec] = eng::fromChars(p, end, f);
        if (ec != std::errc()) return std::nullopt;
        p = next;
    }
    return box;
}

std::optional<PixelSize> pngHeaderSize(const std::string& head) {
    static constexpr unsigned char sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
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
    if (w == 0 || h == 0 || w > 1u << 24 || h > 1u << 24) return std::nullopt;
    return PixelSize{static_cast<int>(w), static_cast<int>(h)};
}

// Raster cache file: a fixed header, then the rows of the kept pixels (the opaque bounds), 4 bytes
// each, no padding. The last character of the magic is the format's version: a file of another
// one is made again, never read.
constexpr char kRasterMagic[8] = {'D', 'R', 'A', 'S', 'T', 'E', 'R', '2'};
struct RasterHeader {
    char magic[8];
    std::uint64_t content;
    std::uint32_t keyW, keyH;   // the size asked for
    std::uint32_t fullW, fullH; // the size the rasteriser made
    std::uint32_t x, y;         // where the kept pixels start in it
    std::uint32_t w, h;         // the kept pixels
    std::uint32_t format;       // SDL pixel format
    std::uint32_t reserved;
    std::uint64_t checksum; // of the pixel bytes
};
static_assert(sizeof(RasterHeader) == 64);

RasterBounds boundsOf(const RasterHeader& hd) {
    return {{static_cast<int>(hd.fullW), static_cast<int>(hd.fullH)},
            static_cast<int>(hd.x),
            static_cast<int>(hd.y),
            {static_cast<int>(hd.w), static_cast<int>(hd.h)}};
}

// A word-wise multiply-xor hash, chained row by row: fast enough to check megabytes on every
// start, and computed while writing without a copy of the pixels.
std::uint64_t checksumRow(std::uint64_t h, const unsigned char* p, std::size_t n) {
    h ^= n;
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t w;
        std::memcpy(&w, p + i, 8);
        h = (h ^ w) * 0x100000001B3ull;
        h ^= h >> 29;
    }
    for (; i < n; ++i)
        h = (h ^ p[i]) * 0x100000001B3ull;
    return h;
}

constexpr std::uint64_t kChecksumSeed = 0x9E3779B97F4A7C15ull;

// The checksum starts from where the pixels lie, so that a changed place or whole size is damage.
std::uint64_t checksumSeed(const RasterHeader& hd) {
    std::uint64_t h = kChecksumSeed;
    for (std::uint32_t v : {hd.fullW, hd.fullH, hd.x, hd.y})
        h = (h ^ v) * 0x100000001B3ull;
    return h;
}

std::uint64_t checksumRows(std::uint64_t h, const unsigned char* p, std::size_t pitch, std::size_t row,
                           std::size_t rows) {
    for (std::size_t y = 0; y < rows; ++y)
        h = checksumRow(h, p + pitch * y, row);
    return h;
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

RasterBounds opaqueBounds(SDL_Surface& pixels) {
    RasterBounds b{{pixels.w, pixels.h}, 0, 0, {pixels.w, pixels.h}};
    const Uint32 alpha = pixels.format->Amask;
    if (SDL_BYTESPERPIXEL(pixels.format->format) != 4 || alpha == 0 || pixels.w <= 0 || pixels.h <= 0)
        return b;
    if (SDL_MUSTLOCK(&pixels)) SDL_LockSurface(&pixels);
    int x0 = pixels.w, x1 = -1, y0 = pixels.h, y1 = -1;
    for (int y = 0; y < pixels.h; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const unsigned char*>(pixels.pixels) +
                                                          static_cast<std::ptrdiff_t>(pixels.pitch) * y);
        int first = 0;
        while (first < pixels.w && !(row[first] & alpha))
            ++first;
        if (first == pixels.w) continue;
        int last = pixels.w - 1;
        while (last > x1 && !(row[last] & alpha))
            --last;
        x0 = std::min(x0, first);
        x1 = std::max(x1, last);
        y0 = std::min(y0, y);
        y1 = y;
    }
    if (SDL_MUSTLOCK(&pixels)) SDL_UnlockSurface(&pixels);
    if (x1 < 0) return {{pixels.w, pixels.h}, 0, 0, {1, 1}};
    // One texel of margin: linear filtering at the cut edge then blends towards transparency
    // as it did in the whole picture.
    x0 = std::max(0, x0 - 1);
    y0 = std::max(0, y0 - 1);
    x1 = std::min(pixels.w - 1, x1 + 1);
    y1 = std::min(pixels.h - 1, y1 + 1);
    return {{pixels.w, pixels.h}, x0, y0, {x1 - x0 + 1, y1 - y0 + 1}};
}

SurfacePtr cropToBounds(SDL_Surface& pixels, const RasterBounds& b) {
    if (SDL_BYTESPERPIXEL(pixels.format->format) != 4 || b.x < 0 || b.y < 0 || b.kept.width <= 0 ||
        b.kept.height <= 0 || b.x + b.kept.width > pixels.w || b.y + b.kept.height > pixels.h)
        return nullptr;
    SurfacePtr out(SDL_CreateRGBSurfaceWithFormat(0, b.kept.width, b.kept.height, 32, pixels.format->format));
    if (!out) return nullptr;
    if (SDL_MUSTLOCK(&pixels)) SDL_LockSurface(&pixels);
    for (int y = 0; y < b.kept.height; ++y)
        std::memcpy(static_cast<unsigned char*>(out->pixels) + static_cast<std::ptrdiff_t>(out->pitch) * y,
                    static_cast<const unsigned char*>(pixels.pixels) +
                        static_cast<std::ptrdiff_t>(pixels.pitch) * (b.y + y) + std::ptrdiff_t{4} * b.x,
                    std::size_t{4} * static_cast<std::size_t>(b.kept.width));
    if (SDL_MUSTLOCK(&pixels)) SDL_UnlockSurface(&pixels);
    return out;
}

std::uint64_t RasterCache::hash(std::string_view bytes) {
    std::uint64_t h = 0xcbf29ce484222325ull; // FNV-1a
    for (unsigned char c : bytes)
        h = (h ^ c) * 0x100000001b3ull;
    return h;
}

fs::path RasterCache::fileFor(std::uint64_t content, int w, int h) const {
    char name[64];
    std::snprintf(name, sizeof name, "%016llx-%dx%d.px", static_cast<unsigned long long>(content), w, h);
    return folder_ / name;
}

namespace {
// Opens a cache file and checks its header against the key and the file's size.
bool openRaster(const fs::path& file, std::uint64_t content, int w, int h, std::ifstream& in,
                RasterHeader& hd) {
    in.open(file, std::ios::binary);
    if (!in) return false;
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(file, ec);
    in.read(reinterpret_cast<char*>(&hd), sizeof hd);
    constexpr std::uint32_t kMax = 1u << 14;
    return !ec && in.gcount() == sizeof hd && std::memcmp(hd.magic, kRasterMagic, sizeof kRasterMagic) == 0 &&
           hd.content == content && hd.keyW == static_cast<std::uint32_t>(w) &&
           hd.keyH == static_cast<std::uint32_t>(h) && hd.fullW > 0 && hd.fullH > 0 && hd.fullW <= kMax &&
           hd.fullH <= kMax && hd.w > 0 && hd.h > 0 && hd.x < hd.fullW && hd.y < hd.fullH &&
           hd.w <= hd.fullW - hd.x && hd.h <= hd.fullH - hd.y && SDL_BYTESPERPIXEL(hd.format) == 4 &&
           size == sizeof hd + std::uintmax_t{4} * hd.w * hd.h;
}
} // namespace

void RasterCache::dropDamaged(const fs::path& file, bool older) const {
    log::info("Picture cache: " + file.filename().string() +
              (older ? " is of an older format" : " is damaged") + "; it is made again");
    std::error_code ec;
    fs::remove(file, ec);
}

SurfacePtr RasterCache::load(std::uint64_t content, int w, int h, RasterBounds* bounds) const {
    const fs::path file = fileFor(content, w, h);
    std::ifstream in;
    RasterHeader hd{};
    const bool headerOk = openRaster(file, content, w, h, in, hd);
    if (!in.is_open()) return nullptr;
    SurfacePtr s;
    if (headerOk)
        s.reset(
            SDL_CreateRGBSurfaceWithFormat(0, static_cast<int>(hd.w), static_cast<int>(hd.h), 32, hd.format));
    bool ok = false;
    if (s) {
        const std::size_t row = std::size_t{4} * hd.w;
        auto* px = static_cast<unsigned char*>(s->pixels);
        if (static_cast<std::size_t>(s->pitch) == row) {
            in.read(reinterpret_cast<char*>(px), static_cast<std::streamsize>(row * hd.h));
            ok = static_cast<std::size_t>(in.gcount()) == row * hd.h &&
                 checksumRows(checksumSeed(hd), px, row, row, hd.h) == hd.checksum;
        }
    }
    if (ok) {
        if (bounds) *bounds = boundsOf(hd);
        return s;
    }
    in.close();
    dropDamaged(file, std::memcmp(hd.magic, kRasterMagic, 7) == 0 && hd.magic[7] != kRasterMagic[7]);
    return nullptr;
}

SDL_Texture* RasterCache::upload(SDL_Renderer* renderer, std::uint64_t content, int w, int h,
                                 RasterBounds* bounds) const {
    const fs::path file = fileFor(content, w, h);
    std::ifstream in;
    RasterHeader hd{};
    const bool headerOk = openRaster(file, content, w, h, in, hd);
    if (!in.is_open()) return nullptr;
    SDL_Texture* t = nullptr;
    if (headerOk)
        t = SDL_CreateTexture(renderer, hd.format, SDL_TEXTUREACCESS_STATIC, static_cast<int>(hd.w),
                              static_cast<int>(hd.h));
    bool ok = t != nullptr;
    if (ok) {
        const std::size_t row = std::size_t{4} * hd.w;
        const std::size_t strip = std::max<std::size_t>(1, (256 * 1024) / row); // rows at a time
        std::vector<unsigned char> buffer(row * std::min<std::size_t>(strip, hd.h));
        std::uint64_t sum = checksumSeed(hd);
        for (std::size_t y = 0; ok && y < hd.h; y += strip) {
            const std::size_t rows = std::min<std::size_t>(strip, hd.h - y);
            in.read(reinterpret_cast<char*>(buffer.data()), static_cast<std::streamsize>(row * rows));
            ok = static_cast<std::size_t>(in.gcount()) == row * rows;
            for (std::size_t r = 0; ok && r < rows; ++r)
                sum = checksumRow(sum, buffer.data() + row * r, row);
            const SDL_Rect rect{0, static_cast<int>(y), static_cast<int>(hd.w), static_cast<int>(rows)};
            ok = ok && SDL_UpdateTexture(t, &rect, buffer.data(), static_cast<int>(row)) == 0;
        }
        ok = ok && sum == hd.checksum;
    }
    if (ok) {
        if (bounds) *bounds = boundsOf(hd);
        return t;
    }
    if (t) SDL_DestroyTexture(t);
    in.close();
    dropDamaged(file, std::memcmp(hd.magic, kRasterMagic, 7) == 0 && hd.magic[7] != kRasterMagic[7]);
    return nullptr;
}

bool RasterCache::store(std::uint64_t content, int w, int h, SDL_Surface& pixels) const {
    if (SDL_BYTESPERPIXEL(pixels.format->format) != 4 || pixels.w <= 0 || pixels.h <= 0) return false;
    const RasterBounds b = opaqueBounds(pixels);
    const std::size_t row = std::size_t{4} * static_cast<std::size_t>(b.kept.width);
    const auto rows = static_cast<std::size_t>(b.kept.height);
    if (SDL_MUSTLOCK(&pixels)) SDL_LockSurface(&pixels);
    const auto pitch = static_cast<std::size_t>(pixels.pitch);
    const auto* px = static_cast<const unsigned char*>(pixels.pixels) +
                     pitch * static_cast<std::size_t>(b.y) + std::size_t{4} * static_cast<std::size_t>(b.x);
    RasterHeader hd{};
    std::memcpy(hd.magic, kRasterMagic, sizeof kRasterMagic);
    hd.content = content;
    hd.keyW = static_cast<std::uint32_t>(w);
    hd.keyH = static_cast<std::uint32_t>(h);
    hd.fullW = static_cast<std::uint32_t>(pixels.w);
    hd.fullH = static_cast<std::uint32_t>(pixels.h);
    hd.x = static_cast<std::uint32_t>(b.x);
    hd.y = static_cast<std::uint32_t>(b.y);
    hd.w = static_cast<std::uint32_t>(b.kept.width);
    hd.h = static_cast<std::uint32_t>(b.kept.height);
    hd.format = pixels.format->format;
    hd.checksum = checksumRows(checksumSeed(hd), px, pitch, row, rows);

    const fs::path file = fileFor(content, w, h);
    fs::path temp = file;
    // A name of this writer's own, so that two processes filling the cache never share a file.
    temp += ".tmp" + std::to_string(SDL_GetPerformanceCounter() ^ reinterpret_cast<std::uintptr_t>(&pixels));
    std::error_code ec;
    fs::create_directories(folder_, ec);
    bool ok = !ec;
    if (ok) {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(&hd), sizeof hd);
        for (std::size_t y = 0; y < rows && out; ++y)
            out.write(reinterpret_cast<const char*>(px + pitch * y), static_cast<std::streamsize>(row));
        out.close();
        ok = static_cast<bool>(out);
    }
    if (ok) {
        fs::rename(temp, file, ec);
        ok = !ec;
    }
    if (SDL_MUSTLOCK(&pixels)) SDL_UnlockSurface(&pixels);
    if (!ok) {
        fs::remove(temp, ec);
        if (!writeFailed_ && logs_)
            log::info("Picture cache: cannot write to " + folder_.string() +
                      "; pictures are rasterised anew");
        writeFailed_ = true;
    }
    return ok;
}

fs::path defaultRasterCacheFolder(std::string_view app) {
    if (app.empty() || app == "." || app == ".." || app.find_first_of("/\\") != std::string_view::npos)
        return {};
    if (const char* x = std::getenv("XDG_CACHE_HOME"); x && *x && fs::path(x).is_absolute())
        return fs::path(x) / app / "pictures";
    if (const char* home = std::getenv("HOME"); home && *home)
        return fs::path(home) / ".cache" / app / "pictures";
    return {};
}

std::optional<PixelSize> svgDocumentSize(std::string_view svgText) {
    auto attrs = rootSvgAttributes(svgText);
    if (!attrs) return std::nullopt;
    float w = 0, h = 0;
    if (auto a = attribute(*attrs, "width")) {
        auto v = lengthPx(*a);
        if (!v) return std::nullopt;
        w = *v;
    }
    if (auto a = attribute(*attrs, "height")) {
        auto v = lengthPx(*a);
        if (!v) return std::nullopt;
        h = *v;
    }
    if (!(w > 0) || !(h > 0)) {
        // Missing or relative sizes fall back to the viewBox; without one the drawing's own
        // bounds decide, which only rasterising tells.
        auto vbText = attribute(*attrs, "viewBox");
        auto vb = vbText ? viewBox(*vbText) : std::nullopt;
        if (!vb) return std::nullopt;
        if (!(w > 0)) w = (*vb)[2];
        if (!(h > 0)) h = (*vb)[3];
        if (!(w > 0) || !(h > 0)) return std::nullopt;
    }
    // Beyond any limit: kept finite for the size check, which refuses it.
    w = std::min(w, 1e6f);
    h = std::min(h, 1e6f);
    return PixelSize{static_cast<int>(std::ceil(w)), static_cast<int>(std::ceil(h))};
}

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

SDL_Texture* Texture::acquire(const detail::DevicePtr& device) const {
    if (!device) return nullptr;
    SDL_Texture* const held = gpu_.get(*device);
    if (held && !stale_) return held;
    if (failed_) return nullptr;
    float scale = vector_ ? scale_ : 1.f;
    if (vector_) {
        // Stay within the renderer's largest texture; a smaller copy only loses sharpness.
        if (device->maxTextureWidth > 0)
            scale = std::min(scale,
                             static_cast<float>(device->maxTextureWidth) / static_cast<float>(size_.width));
        if (device->maxTextureHeight > 0)
            scale = std::min(scale,
                             static_cast<float>(device->maxTextureHeight) / static_cast<float>(size_.height));
    }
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
    cache_.emplace(std::move(key), tex);
    return tex;
}

void TextureStore::setRasterCacheFolder(const fs::path& folder) {
    if (folder.empty())
        rasterCache_.reset();
    else
        rasterCache_ = std::make_shared<const RasterCache>(folder);
}

std::size_t TextureStore::dropUnheld() {
    return std::erase_if(cache_,
                         [](const auto& entry) { return entry.second && entry.second.use_count() == 1; });
}

void TextureStore::setRasterScale(float scale) {
    if (!(scale > 0.f) || !std::isfinite(scale)) {
        log::error("Raster scale must be positive, ignored: " + std::to_string(scale));
        return;
    }
    scale_ = scale;
    for (auto& [path, tex] : cache_)
        if (tex) tex->setRasterScale(scale);
}

} // namespace eng
