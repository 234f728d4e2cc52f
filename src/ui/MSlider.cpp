#include "ui/MSlider.h"

#include "platform/core/Camera.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/scene/Pointer.h"
#include "platform/scene/Renderers.h"

#include <algorithm>
#include <memory>

MSlider::MSlider() {
    aligment = NONE;
    DefaultValue = -1;
}

void MSlider::reflect(eng::Reflector& r) {
    MUIComponent::reflect(r);
    r.field("DefaultValue", DefaultValue);
    r.ref("fill", fill, "SpriteRenderer");
    r.ref("point", point, "SpriteRenderer");
}

// Runs at most once, from whichever comes first: the slider's start-up, a value write or a
// drag. The scene that owns the slider may write its value during its own start-up, before
// the slider's start-up has run.
void MSlider::OnInit() {
    if (inited_) return;
    inited_ = true;
    if (!fill) {
        eng::log::error("MSlider " + name() + ": no fill");
        return;
    }
    if (eng::RenderComponent* own = renderer()) {
        fill->setSortingLayerName(own->sortingLayerName());
        fill->sortingOrder = own->sortingOrder + 1; // the fill draws over the track
    }
    if (const auto& s = fill->sprite().sprite) {
        fillWidth = s->rect().width;
        fillHeight = s->rect().height;
    } else {
        eng::log::error("MSlider " + name() + ": the fill shows no picture");
    }
    if (point) {
        pointT = &point->transform();
        if (const auto& k = point->sprite().sprite)
            knobHalf =
                std::clamp(k->rect().width * std::abs(pointT->localScale().x) * 0.5f, 0.f, fillWidth * 0.5f);
    }
    if (DefaultValue > 0) setValue(DefaultValue);
}

void MSlider::setValue(float v) {
    OnInit();
    _value = v;
    drawWidth(std::max(1.f, fillWidth * v), v);
}

// Re-cuts the fill from the bottom-left corner of its texture, pivoted on the full bar's
// centre, so the fill's left edge stays on the bar's left end and it grows to the right. The knob
// travels between its own half width from either end, so at 0 and at 1 it stays on the bar.
void MSlider::drawWidth(float w, float v) {
    if (!fill) return;
    const auto& current = fill->sprite().sprite;
    if (!current || !current->texture() || fillWidth <= 0) return;
    eng::Sprite cut =
        eng::Sprite::cut(current->texture(), {0, 0, w, fillHeight}, {(fillWidth * 0.5f) / w, 0.5f});
    fill->setSprite(eng::SpriteRef{fill->sprite().path, std::make_shared<const eng::Sprite>(std::move(cut))});
    if (point && pointT) {
        const float t = std::clamp(v, 0.f, 1.f);
        pointT->setLocalPosition(
            {(knobHalf - fillWidth * 0.5f + t * (fillWidth - 2 * knobHalf)) / 100.f, 0, 0});
    }
}

void MSlider::OnMouseDrag() {
    OnInit();
    if (!fill) return;
    const eng::Camera* cam = eng::Camera::main();
    if (!cam) return;
    // The pointer's distance from the bar's centre, measured in world units through the camera
    // and turned into picture pixels (100 a unit). Dividing screen pixels by the scale factor
    // instead is only right on screens of the reference shapes; on a 19.5:9 phone the knob would
    // lag behind the finger.
    const eng::Vec3 pointer = eng::pointer::primary().screen;
    const float d = cam->screenToWorldPoint(pointer).x - transform().position().x;
    // The knob's centre goes under the finger, within its travel.
    const float travel = fillWidth - 2 * knobHalf;
    const float offset = d * 100.f / transform().localScale().x;
    const float t = travel > 0 ? std::clamp((offset + fillWidth * 0.5f - knobHalf) / travel, 0.f, 1.f) : 0.f;
    const float w = std::max(1.f, t * fillWidth);
    _value = fillWidth > 0 ? std::clamp(w / fillWidth, 0.f, 1.f) : 0.f;
    drawWidth(w, t);
    if (onUpdate) {
        Func f = onUpdate;
        f(*this);
    }
}
