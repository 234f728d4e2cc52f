#pragma once
// A region of a texture, placed in the world by its pivot.
//
// Picture coordinates of a sprite's rectangle have their origin at the picture's bottom-left
// corner with y up, in logical picture pixels: Rect{0, 0, w, h} is the bottom-left w × h of the
// picture, so a fill cut "from the bottom-left corner" is simply cut(tex, {0, 0, fill, h}, ...).
// The pivot is a fraction of the rectangle, also from its bottom-left with y up: (0.5, 0.5) is
// the centre, (0, 0) the bottom-left corner. 100 picture pixels make one world unit.
//
// Corners always come in the order bottom-left, bottom-right, top-right, top-left (of the
// picture as seen upright), for local quads, texture coordinates and screen quads alike.
#include "platform/core/Math.h"
#include "platform/render/Texture.h"

#include <array>
#include <memory>

namespace eng {

class Sprite {
  public:
    static constexpr float kPixelsPerUnit = 100.f;

    /// An empty sprite: no texture, zero size; draws nothing.
    Sprite() = default;
    /// The whole picture with its pivot at the centre.
    static Sprite full(std::shared_ptr<Texture> texture);
    /// The region `rect` (bottom-left origin, logical pixels) with `pivot` as a fraction of it.
    /// A rectangle reaching outside the picture is clipped to it with an error line.
    static Sprite cut(std::shared_ptr<Texture> texture, Rect rect, Vec2 pivot = {0.5f, 0.5f});

    /// The texture; null for an empty sprite.
    const std::shared_ptr<Texture>& texture() const { return texture_; }
    /// Region in picture pixels, bottom-left origin, y up.
    Rect rect() const { return rect_; }
    /// Pivot as a fraction of the region, y up.
    Vec2 pivot() const { return pivot_; }

    /// Size in world units (region size / 100).
    Vec2 worldSize() const { return {rect_.width / kPixelsPerUnit, rect_.height / kPixelsPerUnit}; }
    /// Pivot offset from the region's bottom-left corner, in world units.
    Vec2 pivotOffset() const { return {pivot_.x * worldSize().x, pivot_.y * worldSize().y}; }
    /// Corners of the quad in world units relative to the pivot (y up), in corner order.
    std::array<Vec2, 4> localCorners() const;
    /// Texture coordinates 0..1 of the corners (origin top-left of the picture, as GPUs use).
    const std::array<Vec2, 4>& uvCorners() const { return uv_; }

  private:
    Sprite(std::shared_ptr<Texture> texture, Rect rect, Vec2 pivot);

    std::shared_ptr<Texture> texture_;
    Rect rect_;
    Vec2 pivot_{0.5f, 0.5f};
    std::array<Vec2, 4> uv_{};
};

/// Corners of an axis-aligned GUI rectangle (origin top-left, y down) in corner order.
std::array<Vec2, 4> guiCorners(Rect guiRect);

} // namespace eng
