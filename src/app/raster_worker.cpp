// The browser's picture rasteriser: the engine's raster cache (eng::RasterCache, the format the
// game reads its rasters in) filled by the same SDL2_image SVG rasteriser the game links, built
// as a program of its own that runs in Web Workers (src/platform/web/raster-worker.js), so that
// the page's main thread never waits for an SVG to be rasterised.
#include "platform/render/WebRaster.h"

#include <emscripten.h>

#include <string>

namespace {
const eng::RasterCache& cache() {
    static const eng::RasterCache c("/rasters", false);
    return c;
}
std::string g_file;
} // namespace

// Rasterises `len` bytes of SVG text to fit `w` x `h` into a raster cache file under /rasters;
// returns that file's path, or null when the picture cannot be read.
extern "C" EMSCRIPTEN_KEEPALIVE const char* raster_svg(const char* text, int len, int w, int h) {
    g_file =
        eng::webraster::rasteriseInto(cache(), std::string_view(text, static_cast<std::size_t>(len)), w, h)
            .string();
    return g_file.empty() ? nullptr : g_file.c_str();
}

int main() {
    return 0;
}
