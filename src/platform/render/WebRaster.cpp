/*
 * Browser side of SVG rasterising: the calls from the drawing code are handed to JavaScript
 * through the Module.rasters object, and results are found again as files in the raster cache
 * folder. The file name derived from content hash, width and height is the only link between a
 * request, the check for its arrival and its removal, so all three must be given the same values.
 * Two counters track the current frame, pictures waited for and replacements made, and
 * takeWaiting() resets both.
 */
#include "platform/render/WebRaster.h"

#ifdef __EMSCRIPTEN__
#include <SDL.h>
#include <SDL_image.h>
#include <emscripten.h>

#include <string>

namespace eng::webraster {
namespace {
// clang-format off
EM_JS(int, web_raster_request, (const char* folder, const char* name, const char* svg, int w, int h), {
    return Module.rasters && Module.rasters.request(UTF8ToString(folder), UTF8ToString(name), UTF8ToString(svg),
                                                    w, h) ? 1 : 0;
});
// Without Module.rasters each of these bridges answers 0, so callers see nothing pending and no
// worker available.
EM_JS(int, web_raster_pending, (), { return Module.rasters ? Module.rasters.pending() : 0; });
EM_JS(int, web_raster_available, (), { return Module.rasters && Module.rasters.usable ? 1 : 0; });
// clang-format on
int g_waiting = 0;
int g_quiet = 0;
int g_replaced = 0;
} // namespace

bool request(const RasterCache& cache, const std::filesystem::path& svg, std::uint64_t content, int w,
             int h) {
    const std::string folder = cache.folder().string();
    const std::string name = cache.fileFor(content, w, h).filename().string();
    const bool coming = web_raster_request(folder.c_str(), name.c_str(), svg.string().c_str(), w, h) != 0;
    // Counts requests, not distinct pictures: asking twice for one that is still coming adds two.
    if (coming && g_quiet == 0) ++g_waiting;
    return coming;
}

bool arrived(const RasterCache& cache, std::uint64_t content, int w, int h) {
    std::error_code ec;
    // The error_code overload turns a file system error into false instead of an exception.
    return std::filesystem::exists(cache.fileFor(content, w, h), ec);
}

void forget(const RasterCache& cache, std::uint64_t content, int w, int h) {
    std::error_code ec;
    std::filesystem::remove(cache.fileFor(content, w, h), ec);
}

int pending() {
    return web_raster_pending();
}

bool available() {
    return web_raster_available() != 0;
}

int takeWaiting() {
    const int n = g_waiting;
    g_waiting = 0;
    g_replaced = 0;
    return n;
}

bool mayReplace() {
    // The old value is tested, so three calls in one frame give true, false, false.
    return g_replaced++ == 0;
}

std::filesystem::path rasteriseInto(const RasterCache& cache, std::string_view svg, int w, int h) {
    // The stream reads the caller's bytes in place, so `svg` must stay alive until the picture is
    // loaded.
    SDL_RWops* rw = SDL_RWFromConstMem(svg.data(), static_cast<int>(svg.size()));
    if (!rw) return {};
    SurfacePtr s(IMG_LoadSizedSVG_RW(rw, w, h));
    // The loader leaves the stream open, so it is closed here, before the checks that may return
    // early.
    SDL_RWclose(rw);
    // The key is hashed from the text itself; the file is found by arrived() only if the asker's
    // `content` is that same hash.
    const std::uint64_t key = RasterCache::hash(svg);
    if (!s || !cache.store(key, w, h, *s)) return {};
    return cache.fileFor(key, w, h);
}

Quiet::Quiet() {
    // A counter rather than a flag, so nested Quiets keep the count suppressed until the outermost
    // one ends.
    ++g_quiet;
}
Quiet::~Quiet() {
    --g_quiet;
}

} // namespace eng::webraster
#endif
