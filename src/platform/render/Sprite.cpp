/*
 * Works out the corner positions and texture coordinates that drawing a picture region needs. The
 * factories full() and cut() settle the rectangle, then the private constructor computes the
 * texture coordinates once and stores them. localCorners() and guiCorners() return their corners
 * in the same order, so index i means the same corner in each array.
 */
#include "platform/render/Sprite.h"

#include "platform/core/Log.h"

#include <algorithm>
#include <string>

namespace eng {

Sprite::Sprite(std::shared_ptr<Texture> texture, Rect rect, Vec2 pivot)
    : texture_(std::move(texture)), rect_(rect), pivot_(pivot) {
    // Without a usable picture the coordinates stay zero, which also avoids dividing by a zero
    // size.
    if (!texture_ || texture_->width() <= 0 || texture_->height() <= 0) return;
    const float tw = static_cast<float>(texture_->width());
    const float th = static_cast<float>(texture_->height());
    // In a 200 × 100 picture, Rect{50, 0, 100, 50} gives u 0.25 to 0.75, vTop 0.5 and vBottom 1.
    const float u0 = rect_.x / tw, u1 = rect_.xMax() / tw;
    // Picture rows count from the top on the GPU; the rectangle counts from the bottom.
    const float vTop = (th - rect_.yMax()) / th, vBottom = (th - rect_.y) / th;
    uv_ = {Vec2{u0, vBottom}, Vec2{u1, vBottom}, Vec2{u1, vTop}, Vec2{u0, vTop}};
}

Sprite Sprite::full(std::shared_ptr<Texture> texture) {
    Rect r;
    if (texture) r = {0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())};
    return Sprite(std::move(texture), r, {0.5f, 0.5f});
}

Sprite Sprite::cut(std::shared_ptr<Texture> texture, Rect rect, Vec2 pivot) {
    if (!texture) return Sprite(nullptr, rect, pivot);
    const float tw = static_cast<float>(texture->width());
    const float th = static_cast<float>(texture->height());
    Rect c;
    c.x = std::clamp(rect.x, 0.f, tw);
    c.y = std::clamp(rect.y, 0.f, th);
    // The lower bound c.x keeps the width from going negative: in a picture 100 wide, x 80 with
    // width 50 leaves 20, and x 120 leaves 0.
    c.width = std::clamp(rect.xMax(), c.x, tw) - c.x;
    c.height = std::clamp(rect.yMax(), c.y, th) - c.y;
    if (!(c == rect))
        log::error("Sprite region " + std::to_string(rect.x) + "," + std::to_string(rect.y) + " " +
                   std::to_string(rect.width) + "x" + std::to_string(rect.height) +
                   " lies outside picture \"" + texture->path() + "\" (" + std::to_string(texture->width()) +
                   "x" + std::to_string(texture->height()) + "); clipped");
    return Sprite(std::move(texture), c, pivot);
}

std::array<Vec2, 4> Sprite::localCorners() const {
    const Vec2 s = worldSize();
    const float left = -pivot_.x * s.x, right = (1.f - pivot_.x) * s.x;
    const float bottom = -pivot_.y * s.y, top = (1.f - pivot_.y) * s.y;
    return {Vec2{left, bottom}, Vec2{right, bottom}, Vec2{right, top}, Vec2{left, top}};
}

std::array<Vec2, 4> guiCorners(Rect r) {
    return {Vec2{r.x, r.yMax()}, Vec2{r.xMax(), r.yMax()}, Vec2{r.xMax(), r.y}, Vec2{r.x, r.y}};
}

} // namespace eng
