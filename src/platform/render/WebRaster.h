#pragma once
// In the browser, SVG pictures are rasterised by Web Workers (src/platform/web/rasters.js) into
// the raster cache folder, which lives in memory there: a picture whose raster is not there yet
// is asked for and waits (is not drawn) until it arrives, instead of the frame rasterising it.
#ifdef __EMSCRIPTEN__
#include "platform/render/Texture.h"

#include <cstdint>
#include <filesystem>
#include <string_view>

namespace eng::webraster {

/// Asks a worker for the raster of `svg` (content hash `content`) at `w` x `h` into `cache`.
/// True while it is coming; false when no worker can make it (then the caller rasterises).
bool request(const RasterCache& cache, const std::filesystem::path& svg, std::uint64_t content, int w, int h);
/// Whether the raster's file is in the folder.
bool arrived(const RasterCache& cache, std::uint64_t content, int w, int h);
/// Removes the raster's file once its texture is made: the folder is memory, not disk.
void forget(const RasterCache& cache, std::uint64_t content, int w, int h);
/// How many rasters are still coming.
int pending();
/// Whether workers take jobs here (a browser page, not node).
bool available();
/// Pictures a draw found still coming since the last call, which sets the count to 0 (the
/// prewarm's asks inside a Quiet are not counted).
int takeWaiting();
/// Whether a picture still drawn at a former scale may be replaced in this frame (one a frame;
/// takeWaiting() starts the next frame).
bool mayReplace();
/// For the raster worker (src/app/raster_worker.cpp): rasterises the SVG text to fit `w` x `h`
/// as Texture::rasterize does and stores it in `cache`; the file's path, or empty when the
/// picture cannot be read or stored.
std::filesystem::path rasteriseInto(const RasterCache& cache, std::string_view svg, int w, int h);
/// While one lives, pictures asked for are not counted as waited for.
struct Quiet {
    Quiet();
    ~Quiet();
    Quiet(const Quiet&) = delete;
    Quiet& operator=(const Quiet&) = delete;
};

} // namespace eng::webraster
#endif
