#pragma once
// Renderer components: sprites and text meshes. Drawing order: sorting layer ("Default",
// "back", "main", "ui", "popup", in that order), then sorting order, then depth (farther first),
// then creation order.
#include "platform/core/Object.h"
#include "platform/core/Reflect.h"
#include "platform/render/Sprite.h"
#include "platform/render/Text.h"

#include <optional>
#include <string>

namespace eng {

/// Axis-aligned box in world units.
struct Bounds {
    Vec3 min, max;
    Vec3 size() const { return max - min; }
    Vec3 center() const { return (min + max) * 0.5f; }
};

namespace sortinglayers {
/// Layer id by name (-1 for an unknown name) and name by id ("" for an unknown id).
int idOf(const std::string& name);
std::string nameOf(int id);
/// Drawing rank of a layer id (unknown ids draw with the default layer).
int rank(int id);
} // namespace sortinglayers

/// Base of everything that draws: enabled flag (the component's), sorting layer and order, and
/// a per-object material colour whose alpha is separate from any tint.
class RenderComponent : public Component {
  public:
    void reflect(Reflector& r) override;
    /// World-space bounds including rotation and scale; reported while switched off too.
    virtual Bounds bounds() const = 0;
    /// Draws through the current drawing host (no-op headless).
    virtual void draw() {}
    /// The picture draw() would draw now, if any (read before the pass to rasterise the
    /// missing ones together).
    virtual const Texture* drawnTexture() const { return nullptr; }

    int sortingLayerID() const { return layerId_; }
    void setSortingLayerID(int id) { layerId_ = id; }
    std::string sortingLayerName() const { return sortinglayers::nameOf(layerId_); }
    /// Unknown names log an error and keep the layer.
    void setSortingLayerName(const std::string& name);
    int sortingOrder = 0;
    Color materialColor = Color::white();

  private:
    int layerId_ = 0;
};

class SpriteRenderer : public RenderComponent {
  public:
    const char* typeName() const override { return "SpriteRenderer"; }
    void reflect(Reflector& r) override;
    Bounds bounds() const override;
    void draw() override;
    const Texture* drawnTexture() const override {
        return sprite_.sprite ? sprite_.sprite->texture().get() : nullptr;
    }

    const SpriteRef& sprite() const { return sprite_; }
    void setSprite(SpriteRef s) { sprite_ = std::move(s); }
    /// Tint colour; multiplies with the material colour.
    Color color = Color::white();

  private:
    SpriteRef sprite_;
};

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

/// World-space text: UTF-8, character size (world units per line), colour and anchor. It is its
/// object's renderer.
class TextMesh : public RenderComponent {
  public:
    const char* typeName() const override { return "TextMesh"; }
    void reflect(Reflector& r) override;
    Bounds bounds() const override;
    void draw() override;

    std::string text;
    float characterSize = 0.5f;
    Color color = Color::white();
    TextAnchor anchor = TextAnchor::MiddleCenter;
    /// This text's own face ("face" in scene files); none follows textFace(), the game's.
    std::optional<FontFace> face;

  private:
    Vec2 worldSize() const;
    FontFace drawnFace() const { return face ? *face : textFace(); }
};

/// Screen-space text: a position in reference pixels from an anchor of the screen.
class UIText : public Component {
  public:
    const char* typeName() const override { return "UIText"; }
    void reflect(Reflector& r) override;
    std::string text;
    float fontSize = 36; // reference pixels (1280 x 720 landscape)
    Color color = Color::white();
    Vec2 anchor{0.5f, 1}; // fraction of the screen, origin bottom-left
    Vec2 offset{0, -40};  // reference pixels from the anchor
    int sortingOrder = 100;
};

} // namespace eng
