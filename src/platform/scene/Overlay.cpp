#include "platform/scene/Overlay.h"

#include "platform/core/Camera.h"
#include "platform/core/Engine.h"
#include "platform/scene/Physics.h"
#include "platform/scene/Renderers.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {
// The engine's overlays from their Awake until their OnDestroy (or their destructor, when an
// engine goes down without a frame), bottom first: by rank, then oldest first. The list goes with
// its engine; each entry removes itself from the list it joined.
struct OpenOverlays : System {
    std::vector<Overlay*> list;
};
std::vector<Overlay*>& opened() {
    return Engine::instance().state<OpenOverlays>().list;
}
} // namespace

Rect cameraView() {
    const Camera* cam = Camera::main();
    if (!cam) return {};
    const float h = cam->orthographicSize * 2, w = h * cam->aspect();
    const Vec3 c = cam->transform().position();
    return {c.x - w / 2, c.y - h / 2, w, h};
}

bool ViewWatch::changed() {
    const Rect now = cameraView();
    if (seen_ && now == view_) return false;
    view_ = now;
    seen_ = true;
    return true;
}

void coverView(BoxCollider2D& box, const Rect& view) {
    const Vec3 s = box.transform().lossyScale();
    const float sx = std::abs(s.x) > 0 ? std::abs(s.x) : 1, sy = std::abs(s.y) > 0 ? std::abs(s.y) : 1;
    box.offset = {0, 0};
    box.size = {2 * view.width / sx, 2 * view.height / sy};
}

Overlay::~Overlay() {
    // An engine frees its objects before its systems: the list is still there.
    if (listed_ && stack_) std::erase(*stack_, this);
}

void Overlay::reflect(Reflector& r) {
    r.field("kind", kind);
    r.field("rank", rank);
    r.ref("cover", cover, "BoxCollider2D");
}

Overlay& Overlay::on(GameObject& o, std::string k, int r) {
    if (auto* existing = o.getComponent<Overlay>()) return *existing;
    return *o.addComponent<Overlay>(std::move(k), r);
}

Overlay* Overlay::top() {
    const auto& list = opened();
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if ((*it)->up()) return *it;
    return nullptr;
}

Overlay* Overlay::topOf(std::string_view k) {
    const auto& list = opened();
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if ((*it)->kind == k && (*it)->up()) return *it;
    return nullptr;
}

// An overlay switched off draws nothing and its colliders take nothing: it must not hold the
// pointer for itself then.
bool Overlay::up() const {
    return listed_ && isActiveAndEnabled();
}

void Overlay::Awake() {
    if (!listed_) {
        auto& list = opened();
        const auto above =
            std::find_if(list.begin(), list.end(), [this](const Overlay* o) { return o->rank > rank; });
        list.insert(above, this);
        stack_ = &list;
    }
    listed_ = true;
    hideScreenTexts();
}

void Overlay::Update() {
    refit();
}

void Overlay::OnGUI() {
    refit();
}

void Overlay::OnDestroy() {
    if (listed_ && stack_) std::erase(*stack_, this);
    listed_ = false;
    restoreScreenTexts();
}

void Overlay::refit(bool force) {
    if (!Camera::main() || (!view_.changed() && !force)) return;
    if (onFit) onFit(view_.view());
    if (cover) coverView(*cover, view_.view());
}

// Screen texts draw over every sprite, so the scene's (the game's day counter) would sit on the
// overlay. Its own texts stay.
void Overlay::hideScreenTexts() {
    for (UIText* t : Engine::instance().findObjectsOfType<UIText>()) {
        if (!t->enabled() || t->transform().isChildOf(&transform())) continue;
        t->setEnabled(false);
        hiddenTexts_.emplace_back(t->gameObject().id(), t);
    }
}

// Only the texts it switched off, and only those still there: a scene load that takes the
// overlay away takes most of them too, but not the kept ones.
void Overlay::restoreScreenTexts() {
    for (const auto& [id, text] : hiddenTexts_) {
        GameObject* o = Engine::instance().findById(id);
        if (!o || o->isDestroyed()) continue;
        for (const auto& c : o->components())
            if (c.get() == text) c->setEnabled(true);
    }
    hiddenTexts_.clear();
}

} // namespace eng
