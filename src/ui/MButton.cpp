#include "ui/MButton.h"

#include "platform/core/Log.h"
#include "platform/scene/Physics.h"
#include "platform/scene/Renderers.h"

MButton::MButton() {
    aligment = NONE;
    downscaleFactor = 0.8f;
}

void MButton::reflect(eng::Reflector& r) {
    MUIComponent::reflect(r);
}

eng::Collider2D* MButton::collider2D() const {
    return gameObject().getComponent<eng::Collider2D>();
}

bool MButton::enable() const {
    if (eng::Collider2D* c = collider2D()) return c->enabled();
    eng::log::error("MButton " + name() + ": no 2D collider");
    return false;
}

void MButton::setEnable(bool on) {
    setAlpha(on ? 1.f : 0.5f);
    if (eng::Collider2D* c = collider2D())
        c->setEnabled(on);
    else
        eng::log::error("MButton " + name() + ": no 2D collider");
}

void MButton::setVisible(bool on) {
    _visible = on;
    setAlpha(on ? 1.f : 0.f);
    if (eng::Collider2D* c = collider2D())
        c->setEnabled(on);
    else
        eng::log::error("MButton " + name() + ": no 2D collider");
}

// The collider covers the button and its counted children: group measures in world units,
// brought back to the collider's local units. The circle radius is deliberately not divided by
// the world scale.
void MButton::fitCollider() {
    if (bc && touchArea) {
        const eng::Vec3 ws = bc->transform().lossyScale();
        const eng::Vec3 at = bc->transform().position();
        bc->size = {touchArea->size.x / ws.x, touchArea->size.y / ws.y};
        bc->offset = {(touchArea->centre.x - at.x) / ws.x, (touchArea->centre.y - at.y) / ws.y};
    } else if (bc) {
        eng::Vec3 ws = bc->transform().lossyScale();
        bc->size = {width() / ws.x, height() / ws.y};
    } else if (cc) {
        cc->radius = width() * 0.5f;
    }
}

void MButton::grow(float k) {
    if (grown_ || k == 1.f) return;
    grown_ = true;
    setScaleX(scaleX() * k);
    setScaleY(scaleY() * k);
    // Before its Start the rest size is taken from the grown scale there.
    if (baseScale.x != 0 || baseScale.y != 0) baseScale = baseScale * k;
    if (touchArea) touchArea->size = touchArea->size * k;
    // Its margin from an edge grows with it, so that what is stacked beside it keeps clear of it;
    // a place from the middle stays (it would push the button out of the screen).
    auto grown = [this, k](eng::Vec2 p) {
        const bool midX = aligment == CENTER || aligment == TOP_CENTER || aligment == BOTTOM_CENTER;
        const bool midY = aligment == CENTER || aligment == LEFT_CENTER || aligment == RIGHT_CENTER;
        return eng::Vec2{midX ? p.x : p.x * k, midY ? p.y : p.y * k};
    };
    aligmentPadding = grown(aligmentPadding);
    portraitPadding = grown(portraitPadding);
    keepOnScreen = true;
    fitCollider();
}

void MButton::Start() {
    // The renderer is off while measuring; the engine reports bounds of a switched-off renderer
    // all the same, and the renderer is always on afterwards.
    eng::RenderComponent* r = renderer();
    if (r) r->setEnabled(false);
    baseScale = {scaleX(), scaleY()};
    bc = gameObject().getComponent<eng::BoxCollider2D>();
    if (!bc) cc = gameObject().getComponent<eng::CircleCollider2D>();
    fitCollider();
    if (r) r->setEnabled(true);
}

void MButton::OnMouseDown() {
    setScaleX(baseScale.x * downscaleFactor);
    setScaleY(baseScale.y * downscaleFactor);
    // The touch area keeps its world size while the picture shrinks.
    const float grow = 1.f / downscaleFactor;
    if (bc)
        bc->size = bc->size * grow;
    else if (cc)
        cc->radius *= grow;
    if (onDown) {
        Func f = onDown; // the handler may replace the callback while it runs
        f(*this);
    }
}

void MButton::OnMouseUp() {
    setScaleX(baseScale.x);
    setScaleY(baseScale.y);
    fitCollider();
}

void MButton::OnMouseUpAsButton() {
    if (onClick) {
        Func f = onClick;
        f(*this);
    }
}
