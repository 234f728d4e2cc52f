#pragma once
// The uniform handle of every visual element of the game's UI: world position, rotation, local
// scale, opacity, measured size in world units, the picture it shows and its tint.
//
// Nothing is cached: every size is measured afresh from the renderers' world bounds, so it
// always reflects the current transforms.
#include "platform/core/Object.h"
#include "platform/core/Reflect.h"

#include <string>

namespace eng {
class RenderComponent;
class SpriteRenderer;
} // namespace eng

class MSprite : public eng::Component {
  public:
    const char* typeName() const override { return "MSprite"; }
    void reflect(eng::Reflector&) override {}

    /// World position x and y; writing keeps the other coordinates.
    virtual float x() const;
    virtual void setX(float v);
    virtual float y() const;
    virtual void setY(float v);
    /// World rotation about z in degrees, read back in 0 <= angle < 360.
    virtual float rotation() const;
    virtual void setRotation(float degrees);
    /// Local scale x and y.
    virtual float scaleX() const;
    virtual void setScaleX(float v);
    virtual float scaleY() const;
    virtual void setScaleY(float v);
    /// Alpha of the object's renderer's material colour (not the tint).
    virtual float alpha() const;
    virtual void setAlpha(float a);
    /// Extent of the object and its active descendants that carry an MSprite (world units).
    virtual float width() const;
    /// Extent of the object's own renderer (or, without one, as width()).
    virtual float width_clear() const;
    virtual float height() const;
    virtual float height_clear() const;

    /// The last path written; empty until then (never read back from the renderer).
    const std::string& src() const { return _src; }
    /// Loads the picture at `path` into the object's sprite renderer.
    void setSrc(const std::string& path);
    /// The last tint written; (0, 0, 0, 0) until then.
    eng::Color color() const { return _color; }
    /// Sets the tint of the object's sprite renderer.
    void setColor(eng::Color c);

    /// The first renderer of any kind on the object itself (null when there is none).
    eng::RenderComponent* renderer() const;
    /// That renderer when it is a sprite renderer.
    eng::SpriteRenderer* spriteRenderer() const;

  private:
    std::string _src;
    eng::Color _color{};
};
