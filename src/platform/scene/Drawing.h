#pragma once
// The drawing pass: the render host draws every active renderer in sorting order, then the
// textures the GUI pass asked for. Without a window (headless) nothing is drawn, but GUI draw
// requests are still recorded so that tests can read them.
#include "platform/core/Object.h"
#include "platform/core/System.h"
#include "platform/render/Renderer.h"
#include "platform/render/Sprite.h"
#include "platform/render/Text.h"
#include "platform/render/Texture.h"

#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace eng {

class Camera;
class RenderComponent;

/// A texture drawn by the GUI pass, in GUI pixels (origin top-left, y down).
struct GuiDraw {
    std::string texturePath;
    Rect rect;
};

/// What the drawing keeps for one engine (Engine::state): the pictures by path, the fonts, the
/// measured text sizes, the GUI pass's requests and the pass under way. It goes with its engine,
/// so nothing of one engine's pictures or texts reaches the next.
class DrawingState : public System {
  public:
    TextureStore textures;
    FontSet fonts;
    // Text sizes by face, pixel size and text: layout asks for them every frame, and the text
    // engine would lay the glyphs out again each time.
    struct MeasureKey {
        int face = 0, size = 0;
        std::string text;
        bool operator==(const MeasureKey&) const = default;
    };
    struct MeasureHash {
        std::size_t operator()(const MeasureKey& k) const;
    };
    std::unordered_map<MeasureKey, PixelSize, MeasureHash> measured;
    std::vector<GuiDraw> gui, lastGui; // this frame's GUI pass; the last one's
    // The renderer and the main camera of the drawing pass under way (found once per pass, not
    // once per quad).
    Renderer* passRenderer = nullptr;
    Camera* passCamera = nullptr;
};

namespace drawing {
/// The engine's texture cache (pictures by resource path).
TextureStore& textures();
/// The font set (shared by text meshes and UI texts).
FontSet& fonts();
/// Size of a text in pixels at `sizePx` (works without a window).
PixelSize measureText(const std::string& text, FontFace face, int sizePx);
/// Loads a sprite of the whole picture at `path` (null when absent).
std::shared_ptr<const Sprite> loadSprite(const std::string& path);

// Called by renderers from draw(); no-ops when no window is open.
void sprite(const Sprite& s, const Transform& t, Color tint);
/// Many copies of one sprite, each over its world-space quad with its tint, in one call.
void sprites(const Sprite& s, const std::vector<std::array<Vec2, 4>>& worldQuads,
             const std::vector<Color>& tints);
void text(const std::string& text, FontFace face, float characterSize, const Transform& t,
          const std::array<Vec2, 4>& localQuad, Color tint);

/// Immediate-mode GUI: draws `texture` stretched over a GUI rectangle in this frame.
void guiTexture(const std::string& path, Rect guiRect);
/// GUI draws requested in the last GUI pass.
const std::vector<GuiDraw>& lastGuiDraws();
/// Raster scale of pictures under a camera of `orthographicSize` on the current screen: the
/// screen's pixels per unit over 100, rounded up to a step so that zooming does not rasterise
/// again every frame.
float rasterScaleFor(float orthographicSize);
} // namespace drawing

/// Draws the loaded scene each frame through a window's renderer (or only records, headless).
class RenderHost : public System {
  public:
    explicit RenderHost(std::unique_ptr<Renderer> renderer);
    ~RenderHost() override;
    void beforeUpdate() override;
    void render() override;
    /// Drops the pictures the new scene's objects (and the kept ones) do not hold.
    void onSceneLoaded() override;
    Renderer* renderer() { return renderer_.get(); }
    /// The renderers of the scene in drawing order (active, enabled ones).
    static std::vector<RenderComponent*> drawOrder();

  private:
#ifndef __EMSCRIPTEN__
    void rasterizeMissing(const std::vector<RenderComponent*>& order);
#endif
    std::unique_ptr<Renderer> renderer_;
};

} // namespace eng
