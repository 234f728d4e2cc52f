/*
 * Turns the fields of sprites and texts into world-space quads, for measuring in bounds() and for
 * drawing in draw(). Both renderers list the shared layer, order and material fields through
 * RenderComponent::reflect before their own, and both get their box from boundsOfQuad. A text has
 * no stored size: worldSize() measures it anew on each call, and the anchor then places the box
 * around the object's origin. The actual drawing is left to the functions in drawing.
 */
#include "platform/scene/Renderers.h"

#include "platform/core/Log.h"
#include "platform/scene/Drawing.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace eng {

namespace sortinglayers {
namespace {
// A name's position is its id and also its drawing rank. The pairs in RenderComponent::reflect and
// the bound 5 in the functions below must change together with this list.
const char* const kNames[] = {"Default", "back", "main", "ui", "popup"};
}
int idOf(const std::string& name) {
    for (int i = 0; i < 5; ++i)
        if (name == kNames[i]) return i;
    return -1;
}
std::string nameOf(int id) {
    return id >= 0 && id < 5 ? kNames[id] : "";
}
// setSortingLayerID stores a number unchecked, so an id such as 7 can arrive here; it ranks 0,
// like "Default".
int rank(int id) {
    return id >= 0 && id < 5 ? id : 0;
}
} // namespace sortinglayers

void RenderComponent::reflect(Reflector& r) {
    r.enumField("sortingLayer", layerId_,
                {{"Default", 0}, {"back", 1}, {"main", 2}, {"ui", 3}, {"popup", 4}});
    r.field("sortingOrder", sortingOrder);
    r.field("materialColor", materialColor);
}

void RenderComponent::setSortingLayerName(const std::string& n) {
    int id = sortinglayers::idOf(n);
    if (id < 0) {
        log::error("Unknown sorting layer \"" + n + "\"");
        return;
    }
    layerId_ = id;
}

namespace {
// All four corners are transformed because rotation can make any of them the outermost: a 1 x 1
// quad turned by 45 degrees gives a box about 1.41 wide and high. The infinities let the first
// corner set both limits.
Bounds boundsOfQuad(const Transform& t, const std::array<Vec2, 4>& local) {
    Bounds b{{std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(), 0},
             {-std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(), 0}};
    for (const Vec2& c : local) {
        Vec3 w = t.localToWorld({c.x, c.y, 0});
        b.min.x = std::min(b.min.x, w.x);
        b.min.y = std::min(b.min.y, w.y);
        b.max.x = std::max(b.max.x, w.x);
        b.max.y = std::max(b.max.y, w.y);
    }
    b.min.z = b.max.z = t.position().z;
    return b;
}
} // namespace

void SpriteRenderer::reflect(Reflector& r) {
    RenderComponent::reflect(r);
    r.field("sprite", sprite_);
    r.field("color", color);
}

Bounds SpriteRenderer::bounds() const {
    // Without a sprite the box has no size and sits at the object's position, so callers never see
    // the infinite limits.
    if (!sprite_.sprite) {
        Vec3 p = transform().position();
        return {p, p};
    }
    return boundsOfQuad(transform(), sprite_.sprite->localCorners());
}

void SpriteRenderer::draw() {
    if (!sprite_.sprite || !sprite_.sprite->texture()) return;
    drawing::sprite(*sprite_.sprite, transform(), color * materialColor);
}

// ---------------------------------------------------------------- text

void TextMesh::reflect(Reflector& r) {
    RenderComponent::reflect(r);
    r.field("text", text);
    r.field("characterSize", characterSize);
    r.field("color", color);
    // -1 is no face of its own; the scene file names one by the face's name.
    int own = face ? static_cast<int>(*face) : -1;
    r.enumField("face", own,
                {{"Game", -1},
                 {"Latin", 0},
                 {"Japanese", 1},
                 {"Korean", 2},
                 {"SimplifiedChinese", 3},
                 {"TraditionalChinese", 4}});
    // The optional passes through a plain int, so this line must follow enumField: a value read
    // from a scene lands in own first, and -1 clears the face again.
    face = own < 0 ? std::nullopt : std::optional<FontFace>(static_cast<FontFace>(own));
    r.enumeration("anchor", anchor,
                  {{"UpperLeft", 0},
                   {"UpperCenter", 1},
                   {"UpperRight", 2},
                   {"MiddleLeft", 3},
                   {"MiddleCenter", 4},
                   {"MiddleRight", 5},
                   {"LowerLeft", 6},
                   {"LowerCenter", 7},
                   {"LowerRight", 8}});
}

Vec2 TextMesh::worldSize() const {
    if (text.empty()) return {0, 0};
    // Measured at a fixed reference size and scaled: layout must not depend on the screen.
    const int refPx = 64;
    PixelSize px = drawing::measureText(text, drawnFace(), refPx);
    // With characterSize 0.5 a pixel is 0.5 / 64 units, so a text measured 128 pixels wide is 1
    // unit wide.
    const float unitsPerPx = characterSize / static_cast<float>(refPx);
    return {static_cast<float>(px.width) * unitsPerPx, static_cast<float>(px.height) * unitsPerPx};
}

Bounds TextMesh::bounds() const {
    Vec2 s = worldSize();
    const int a = static_cast<int>(anchor);
    // Relies on TextAnchor running row by row from the top left. MiddleRight is 5: 5 % 3 = 2 gives
    // ax 1, 5 / 3 = 1 gives ay 0.5, so the box reaches from -s.x to 0 and is centred vertically.
    const float ax = (a % 3) * 0.5f, ay = 1.f - (a / 3) * 0.5f; // fraction of the box at the origin
    const float x0 = -ax * s.x, y0 = -ay * s.y;
    return boundsOfQuad(transform(),
                        {Vec2{x0, y0}, Vec2{x0 + s.x, y0}, Vec2{x0 + s.x, y0 + s.y}, Vec2{x0, y0 + s.y}});
}

void TextMesh::draw() {
    if (text.empty()) return;
    Vec2 s = worldSize();
    // The same placement as in bounds(); a change to one must be made in the other, or the
    // reported box no longer matches the drawn text.
    const int a = static_cast<int>(anchor);
    const float ax = (a % 3) * 0.5f, ay = 1.f - (a / 3) * 0.5f;
    const float x0 = -ax * s.x, y0 = -ay * s.y;
    drawing::text(text, drawnFace(), characterSize, transform(),
                  {Vec2{x0, y0}, Vec2{x0 + s.x, y0}, Vec2{x0 + s.x, y0 + s.y}, Vec2{x0, y0 + s.y}},
                  color * materialColor);
}

void UIText::reflect(Reflector& r) {
    r.field("text", text);
    r.field("fontSize", fontSize);
    r.field("color", color);
    r.field("anchor", anchor);
    r.field("offset", offset);
    r.field("sortingOrder", sortingOrder);
}

} // namespace eng
