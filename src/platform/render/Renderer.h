#pragma once
// The window and the drawing of one frame. Everything is given in GUI pixels of the output:
// origin top-left, y down. Quads come with their four corners already transformed, in the
// corner order of Sprite (bottom-left, bottom-right, top-right, top-left of the picture).
#include "platform/core/Math.h"
#include "platform/render/RenderTypes.h"
#include "platform/render/Sprite.h"
#include "platform/render/Text.h"
#include "platform/render/Texture.h"

#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace eng {

struct RendererOptions {
    std::string title = "Game";
    int width = 1280, height = 720;
    bool software = false; // skip the accelerated renderer (tests, measurements)
    bool vsync = true;
    bool hidden = false; // no visible window (screenshots, tests)
};

class Renderer {
  public:
    /// Opens the video subsystem, a resizable window and a renderer: accelerated first, the
    /// software renderer as fallback. Null, with an error line, when neither can be made.
    static std::unique_ptr<Renderer> create(const RendererOptions& options = {});
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    /// Name of the SDL render driver in use ("opengl", "software", ...).
    const std::string& driverName() const { return driver_; }
    /// True when drawing falls back to the CPU.
    bool isSoftware() const { return software_; }
    /// Size of the drawing area in pixels (can differ from window units on high-density screens).
    PixelSize outputSize() const;
    /// Switches between desktop full screen and a window; returns the new state.
    bool toggleFullscreen();
    /// True in full screen.
    bool isFullscreen() const;

    /// Starts a frame by clearing to `clear`.
    void begin(Color clear);
    /// Draws the sprite's region stretched over the corners; `tint` multiplies, alpha blends.
    void drawQuad(const Sprite& sprite, const std::array<Vec2, 4>& screenCorners,
                  Color tint = Color::white());
    /// Draws the sprite's region over each quad with its tint, in one geometry call (particles).
    void drawQuads(const Sprite& sprite, const std::vector<std::array<Vec2, 4>>& screenCorners,
                   const std::vector<Color>& tints);
    /// Draws the whole texture stretched over an axis-aligned GUI rectangle.
    void drawGuiTexture(const Texture& texture, Rect guiRect, Color tint = Color::white());
    /// Draws rendered text stretched over the corners (corner order as for sprites).
    void drawText(const TextImage& text, const std::array<Vec2, 4>& screenCorners,
                  Color tint = Color::white());
    /// Draws rendered text at its own pixel size with its top-left corner at `topLeft`.
    void drawText(const TextImage& text, Vec2 topLeft, Color tint = Color::white());
    /// Fills a quad with a colour, alpha-blended (dimming layers, debug markers).
    void fillQuad(const std::array<Vec2, 4>& screenCorners, Color color);
    /// Shows the frame.
    void present();

    /// The frame drawn so far as a new ARGB surface; call before present(). Null on failure.
    SurfacePtr readPixels() const;
    /// Writes the frame drawn so far as a PNG file; call before present(). False, with an
    /// error line, on failure.
    bool readPixelsToPNG(const std::filesystem::path& file) const;
    /// Returns once the GPU has done the drawing queued so far (a one-pixel read-back), for
    /// time measurements. False when the read-back fails.
    bool waitUntilDrawn() const;

    /// The SDL window and renderer, for the input and main-loop code.
    SDL_Window* window() const { return window_; }
    SDL_Renderer* sdlRenderer() const { return device_->sdl; }
    /// The renderer's identity for GPU copies (Texture::acquire, TextImage::acquire).
    const detail::DevicePtr& device() const { return device_; }

  private:
    Renderer() = default;
    void drawTextured(SDL_Texture* tex, const std::array<Vec2, 4>& corners, const std::array<Vec2, 4>& uv,
                      Color tint);
    bool copyRectangle(SDL_Texture* tex, const std::array<Vec2, 4>& corners, const std::array<Vec2, 4>& uv,
                       Color tint);

    SDL_Window* window_ = nullptr;
    detail::DevicePtr device_;
    std::string driver_;
    bool software_ = false;
    bool videoStarted_ = false;
};

} // namespace eng
