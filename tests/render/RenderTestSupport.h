#pragma once
// Helpers of the drawing tests: a throw-away assets folder and pixel access.
#include "platform/core/Log.h"
#include "platform/core/Resources.h"

#include <SDL.h>
#include <SDL_image.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace rendertest {

/// A temporary assets folder, made the resource root while it lives.
class TempAssets {
  public:
    TempAssets() : oldRoot_(eng::resources::root()) {
        std::random_device rd;
        dir_ = std::filesystem::temp_directory_path() /
               ("render-test-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(dir_);
        eng::resources::setRoot(dir_);
    }
    ~TempAssets() {
        eng::resources::setRoot(oldRoot_);
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    TempAssets(const TempAssets&) = delete;
    TempAssets& operator=(const TempAssets&) = delete;

    const std::filesystem::path& dir() const { return dir_; }
    std::filesystem::path write(const std::string& rel, const std::string& content) const {
        auto p = dir_ / rel;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << content;
        return p;
    }
    /// Writes a PNG of one colour.
    std::filesystem::path writePng(const std::string& rel, int w, int h, SDL_Color c) const {
        auto p = dir_ / (rel + ".png");
        std::filesystem::create_directories(p.parent_path());
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, c.r, c.g, c.b, c.a));
        IMG_SavePNG(s, p.string().c_str());
        SDL_FreeSurface(s);
        return p;
    }

  private:
    std::filesystem::path dir_;
    std::filesystem::path oldRoot_;
};

/// An SVG document of one filled rectangle covering it.
inline std::string svgSquare(int w, int h, const char* fill = "#ffffff") {
    return "<svg xmlns='http://www.w3.org/2000/svg' width='" + std::to_string(w) + "' height='" +
           std::to_string(h) + "'><rect width='" + std::to_string(w) + "' height='" + std::to_string(h) +
           "' fill='" + fill + "'/></svg>";
}

/// The pixel at (x, y) of any 32-bit surface, as RGBA.
inline SDL_Color pixelAt(const SDL_Surface* s, int x, int y) {
    const auto* row = static_cast<const Uint8*>(s->pixels) + y * s->pitch;
    Uint32 v = reinterpret_cast<const Uint32*>(row)[x];
    SDL_Color c{};
    SDL_GetRGBA(v, s->format, &c.r, &c.g, &c.b, &c.a);
    return c;
}

/// Keeps log output of a test quiet.
struct QuietLog {
    QuietLog() { eng::log::setEcho(false); }
    ~QuietLog() { eng::log::setEcho(true); }
};

} // namespace rendertest
