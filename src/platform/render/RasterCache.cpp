// The raster cache's file format (a fixed header, the kept rows, a checksum), and the opaque
// bounds every stored raster is cut to.
#include "platform/core/Log.h"
#include "platform/render/Texture.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

namespace eng {
namespace fs = std::filesystem;

namespace {

// Raster cache file: a fixed header, then the rows of the kept pixels (the opaque bounds), 4 bytes
// each, no padding. The last character of the magic is the format's version: a file of another
// one is made again, never read.
constexpr char kRasterMagic[8] = {'D', 'R', 'A', 'S', 'T', 'E', 'R', '3'};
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
// start, and computed while writing without a copy of the pixels. Four lanes of words, folded at
// the row's end: one chain's multiply waits for the one before, four keep the core busy (for the
// game scene's 7 MB of pictures one chain took 1.4 ms, four take 0.4 ms).
std::uint64_t checksumRow(std::uint64_t h, const unsigned char* p, std::size_t n) {
    constexpr std::uint64_t kPrime = 0x100000001B3ull;
    h ^= n;
    auto mix = [](std::uint64_t x, const unsigned char* q) {
        std::uint64_t w;
        std::memcpy(&w, q, 8);
        x = (x ^ w) * kPrime;
        return x ^ (x >> 29);
    };
    // Four named lanes: an array of them is left in memory by the compiler, as slow as one.
    std::uint64_t a = h, b = h ^ 0x5555555555555555ull, c = h ^ 0xAAAAAAAAAAAAAAAAull, d = ~h;
    std::size_t i = 0;
    for (; i + 32 <= n; i += 32) {
        a = mix(a, p + i);
        b = mix(b, p + i + 8);
        c = mix(c, p + i + 16);
        d = mix(d, p + i + 24);
    }
    for (std::uint64_t lane : {a, b, c, d}) {
        h = (h ^ lane) * kPrime;
        h ^= h >> 29;
    }
    for (; i + 8 <= n; i += 8)
        h = mix(h, p + i);
    for (; i < n; ++i)
        h = (h ^ p[i]) * kPrime;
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

} // namespace eng
