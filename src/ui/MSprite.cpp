#include "ui/MSprite.h"

#include "platform/core/Log.h"
#include "platform/scene/Renderers.h"

#include <cmath>
#include <limits>

using eng::Bounds;
using eng::RenderComponent;
using eng::SpriteRenderer;
using eng::Vec3;

namespace {

RenderComponent* rendererOf(const eng::GameObject& o) {
    return o.getComponent<RenderComponent>();
}

// One axis of the group measure: the object's own renderer first, then every counted MSprite of
// the object and its active descendants. Empty collection gives 0; a collection where nothing
// renders gives -inf - (+inf), which is negative infinity.
float groupExtent(const MSprite& self, bool useOwnRenderer, float Vec3::*axis) {
    float maxV = -std::numeric_limits<float>::infinity();
    float minV = std::numeric_limits<float>::infinity();
    if (useOwnRenderer)
        if (RenderComponent* r = self.renderer()) {
            Bounds b = r->bounds();
            maxV = b.max.*axis;
            minV = b.min.*axis;
        }
    std::vector<MSprite*> counted = self.gameObject().getComponentsInChildren<MSprite>(false);
    if (counted.empty()) return 0;
    for (MSprite* s : counted) {
        RenderComponent* r = rendererOf(s->gameObject());
        if (!r) continue;
        Bounds b = r->bounds();
        if (b.max.*axis > maxV) maxV = b.max.*axis;
        if (b.min.*axis < minV) minV = b.min.*axis;
    }
    return maxV - minV;
}

float clearExtent(const MSprite& self, float Vec3::*axis) {
    if (RenderComponent* r = self.renderer()) {
        Bounds b = r->bounds();
        return b.max.*axis - b.min.*axis;
    }
    return groupExtent(self, false, axis);
}

} // namespace

float MSprite::x() const {
    return transform().position().x;
}
void MSprite::setX(float v) {
    Vec3 p = transform().position();
    transform().setPosition({v, p.y, p.z});
}
float MSprite::y() const {
    return transform().position().y;
}
void MSprite::setY(float v) {
    Vec3 p = transform().position();
    transform().setPosition({p.x, v, p.z});
}

float MSprite::rotation() const {
    float r = std::fmod(transform().rotation(), 360.f);
    if (r < 0) r += 360.f;
    // fmod of a tiny negative angle plus 360 can round up to 360 itself.
    return r >= 360.f ? 0.f : r;
}
void MSprite::setRotation(float degrees) {
    transform().setRotation(degrees);
}

float MSprite::scaleX() const {
    return transform().localScale().x;
}
void MSprite::setScaleX(float v) {
    Vec3 s = transform().localScale();
    transform().setLocalScale({v, s.y, s.z});
}
float MSprite::scaleY() const {
    return transform().localScale().y;
}
void MSprite::setScaleY(float v) {
    Vec3 s = transform().localScale();
    transform().setLocalScale({s.x, v, s.z});
}

// Alpha lives on the renderer's per-object material colour, separate from the sprite tint, so
// fading an element never disturbs its colour and works on text meshes too.
float MSprite::alpha() const {
    if (RenderComponent* r = renderer()) return r->materialColor.a;
    eng::log::error("MSprite " + name() + ": no renderer to read alpha from");
    return 0;
}
void MSprite::setAlpha(float a) {
    if (RenderComponent* r = renderer()) {
        r->materialColor.a = a;
        return;
    }
    eng::log::error("MSprite " + name() + ": no renderer to set alpha on");
}

float MSprite::width() const {
    return groupExtent(*this, true, &Vec3::x);
}
float MSprite::width_clear() const {
    return clearExtent(*this, &Vec3::x);
}
float MSprite::height() const {
    return groupExtent(*this, true, &Vec3::y);
}
float MSprite::height_clear() const {
    return clearExtent(*this, &Vec3::y);
}

void MSprite::setSrc(const std::string& path) {
    _src = path;
    if (SpriteRenderer* sr = spriteRenderer()) {
        // An unknown path leaves the renderer without a picture, as asked.
        sr->setSprite(eng::SpriteRef::load(path));
        return;
    }
    eng::log::error("MSprite " + name() + ": no sprite renderer for src " + path);
}

void MSprite::setColor(eng::Color c) {
    _color = c;
    if (SpriteRenderer* sr = spriteRenderer()) {
        sr->color = c;
        return;
    }
    eng::log::error("MSprite " + name() + ": no sprite renderer to tint");
}

RenderComponent* MSprite::renderer() const {
    return rendererOf(gameObject());
}
SpriteRenderer* MSprite::spriteRenderer() const {
    return dynamic_cast<SpriteRenderer*>(renderer());
}
