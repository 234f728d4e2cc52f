#include "ads/HouseAd.h"

#include "data/Localization.h"
#include "platform/core/Camera.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/scene/Physics.h"
#include "platform/scene/Renderers.h"
#include "scenes/Menu.h"
#include "scenes/ParentalGate.h"
#include "scenes/SceneButtons.h"
#include "ui/MButton.h"

#include <algorithm>
#include <cmath>

using eng::engine;

namespace {
// Size of an object's own picture at scale 1 (world units), whatever its current scale.
eng::Vec2 restSize(const eng::GameObject& o) {
    const auto* r = o.getComponent<eng::RenderComponent>();
    if (!r) return {};
    const eng::Vec3 size = r->bounds().size(), scale = o.transform().lossyScale();
    return {scale.x != 0 ? size.x / scale.x : 0, scale.y != 0 ? size.y / scale.y : 0};
}

// A pill of `height` behind `text` (anchored middle-left), in the parent's own units: caps of
// half the height on both sides of the text, the middle as wide as the text. Its width.
float layPill(const std::vector<eng::GameObject*>& pieces, const eng::TextMesh* text, float height) {
    if (!text || pieces.size() != 3) return 0;
    const eng::Vec3 textScale = text->transform().lossyScale();
    const float inner = textScale.x != 0 ? text->bounds().size().x / textScale.x : 0;
    text->gameObject().transform().setLocalPosition({height / 2, 0, text->transform().localPosition().z});
    const float xs[3] = {height / 2, height / 2 + inner / 2, height / 2 + inner};
    for (int i = 0; i < 3; ++i) {
        eng::GameObject* piece = pieces[static_cast<size_t>(i)];
        if (!piece) continue;
        const eng::Vec2 rest = restSize(*piece);
        if (rest.x <= 0 || rest.y <= 0) continue;
        const float width = i == 1 ? inner : height;
        piece->transform().setLocalPosition({xs[i], 0, piece->transform().localPosition().z});
        piece->transform().setLocalScale({width / rest.x, height / rest.y, 1});
    }
    return inner + height;
}

// Scale that makes a picture of size `picture` cover a view of size `view`.
float coverScale(eng::Vec2 picture, eng::Vec2 view) {
    return std::max(view.x / picture.x, view.y / picture.y);
}
} // namespace

void HouseAd::reflect(eng::Reflector& r) {
    r.field("dim", dim);
    r.field("panel", panel);
    r.ref("picture", picture, "MButton");
    r.field("berry", berry);
    r.ref("closeBtn", closeBtn, "MButton");
    r.field("closeDelay", closeDelay);
    r.field("closeMargin", closeMargin);
    r.field("bounceHeight", bounceHeight);
    r.field("bouncePeriod", bouncePeriod);
    r.ref("labelText", labelText, "TextMesh");
    r.field("labelPill", labelPill);
    r.ref("nameText", nameText, "TextMesh");
    r.field("namePill", namePill);
    r.field("labelMargin", labelMargin);
    r.field("pillHeight", pillHeight);
}

bool HouseAd::closeShown() const {
    return closeBtn && closeBtn->gameObject().activeSelf();
}

void HouseAd::Awake() {
    if (berry) {
        berryRest_ = berryAt_ = berry->transform().localPosition();
        berryScale_ = berry->transform().localScale();
    }
    if (closeBtn) closeBtn->gameObject().setActive(false);
    if (picture) {
        picture->downscaleFactor = 0.97f; // a whole-screen picture only gives a little
        scenes::wireButton(picture, "AdPicture", [this] { openStore(); });
    }
    scenes::wireButton(closeBtn, "AdCloseBtn", [this] { close(); });
    if (labelText) labelText->text = data::Localization::getText("ad_label");
    placeTags();
    overlay_ = &eng::Overlay::on(gameObject(), kOverlayKind, kOverlayRank);
    overlay_->cover = dim ? dim->getComponent<eng::BoxCollider2D>() : nullptr;
    overlay_->onFit = [this](const eng::Rect& v) { fitToView(v); };
    overlay_->refit(true);
}

void HouseAd::Update() {
    if (closed_) return;
    placeTags();
    shownFor_ += engine().unscaledDeltaTime();
    if (closeBtn && !closeShown() && shownFor_ >= closeDelay) {
        closeBtn->gameObject().setActive(true);
        if (overlay_) overlay_->refit(true);
    }
    // The berry hops where the fit for the view of this frame puts it.
    if (overlay_) overlay_->refit();
    bounce();
}

// The backdrop covers the whole view (the overlay grows its collider to take every touch); the
// picture, keeping its proportions, covers it too (cut at the sides or at the top and bottom,
// never shown with bars of the game around it); the close button keeps to the view's top-right
// corner. Whatever moves, zooms or reshapes the view under the advertisement, the overlay calls
// this again.
void HouseAd::fitToView(const eng::Rect& v) {
    const float h = v.height, w = v.width;
    const eng::Vec3 c{v.x + w / 2, v.y + h / 2, 0};
    transform().setPosition({c.x, c.y, transform().position().z});
    if (dim) {
        const float cover = std::max(w, h) * 1.2f;
        dim->transform().setLocalPosition({0, 0, 0});
        dim->transform().setLocalScale({cover, cover, 1});
    }
    if (panel && picture) {
        const eng::Vec2 size = restSize(picture->gameObject());
        const float s = size.x > 0 && size.y > 0 ? coverScale(size, {w, h}) : 1.f;
        panel->transform().setLocalPosition({0, 0, 0});
        panel->transform().setLocalScale({s, s, 1});
        // The berry, the advertised game's hero, stays on the part of the picture that shows
        // (in portrait most of the picture's width is cut off).
        berryAt_ = berryRest_;
        if (berry && s > 0) {
            const eng::Vec2 b = restSize(*berry);
            const float hx = std::max(0.f, w / (2 * s) - b.x * std::abs(berryScale_.x) / 2 - 0.1f);
            berryAt_.x = std::clamp(berryRest_.x, -hx, hx);
        }
    }
    if (closeBtn) {
        const eng::Vec2 b = restSize(closeBtn->gameObject());
        closeBtn->transform().setPosition({c.x + w / 2 - closeMargin - b.x / 2,
                                           c.y + h / 2 - closeMargin - b.y / 2,
                                           closeBtn->transform().position().z});
    }
}

// Hops on a sine arch and squashes a little when it lands.
void HouseAd::bounce() {
    if (!berry || bouncePeriod <= 0) return;
    const float phase = std::fmod(shownFor_, bouncePeriod) / bouncePeriod;
    const float lift = std::sin(phase * eng::kPi);
    const float squash = 1.f - 0.12f * (1.f - lift) * (1.f - lift);
    berry->transform().setLocalPosition({berryAt_.x, berryAt_.y + bounceHeight * lift, berryAt_.z});
    berry->transform().setLocalScale({berryScale_.x * (2.f - squash), berryScale_.y * squash, berryScale_.z});
}

void HouseAd::openStore() {
    if (closed_ || ParentalGate::isOpen()) return;
    ParentalGate::open([] { engine().openURL(Menu::kStoreUrl); });
}

void HouseAd::close() {
    if (closed_) return;
    closed_ = true;
    eng::log::info("Ads: house advertisement closed");
    engine().destroy(gameObject());
}

void HouseAd::placeTags() {
    if (!eng::Camera::main() || !tagsView_.changed()) return;
    const eng::Rect& v = tagsView_.view();
    const float left = v.x + labelMargin, top = v.y + v.height - labelMargin;
    int row = 0;
    for (auto [text, pill] : {std::pair{labelText, &labelPill}, std::pair{nameText, &namePill}}) {
        if (!text || !text->transform().parent()) continue;
        eng::Transform& tag = *text->transform().parent();
        layPill(*pill, text, pillHeight);
        const float y = top - pillHeight / 2 - static_cast<float>(row++) * (pillHeight + labelMargin / 2);
        tag.setPosition({left, y, tag.position().z});
    }
}
