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
// The bottom edge's share of the screen where a palm rests: nothing there takes a tap.
constexpr float kPalmStrip = 0.04f;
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

// `at` moved the least that keeps a box of `size` around it inside +-`half` less `margin`, and
// `top` (a lift above it and the strip kept clear at the top) under the upper edge; centred on
// an axis where it cannot fit.
eng::Vec2 keepInside(eng::Vec2 at, eng::Vec2 size, eng::Vec2 half, float margin, float top = 0) {
    const auto keep = [margin](float v, float extent, float h, float up) {
        const float lo = -h + extent / 2 + margin, hi = h - extent / 2 - margin - up;
        return lo <= hi ? std::clamp(v, lo, hi) : (lo + hi) / 2;
    };
    return {keep(at.x, size.x, half.x, 0), keep(at.y, size.y, half.y, top)};
}

// The size of `o`'s picture at its own local scale, in its parent's units.
eng::Vec2 localSize(const eng::GameObject& o) {
    const eng::Vec2 rest = restSize(o);
    const eng::Vec3 scale = o.transform().localScale();
    return {rest.x * std::abs(scale.x), rest.y * std::abs(scale.y)};
}
} // namespace

void HouseAd::reflect(eng::Reflector& r) {
    r.field("dim", dim);
    r.field("panel", panel);
    r.ref("picture", picture, "MButton");
    r.field("portraitPicture", portraitPicture);
    r.field("berry", berry);
    r.field("basket", basket);
    r.field("portraitBerryAt", portraitBerryAt);
    r.field("portraitBasketAt", portraitBasketAt);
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
    if (basket) basketRest_ = basket->transform().localPosition().xy();
    if (picture && picture->renderer())
        if (auto* sr = dynamic_cast<eng::SpriteRenderer*>(picture->renderer()))
            landscapePicture_ = sr->sprite();
    if (closeBtn) closeBtn->gameObject().setActive(false);
    if (picture) {
        picture->downscaleFactor = 0.97f; // a whole-screen picture only gives a little
        scenes::wireButton(picture, "AdPicture", [this] { openStore(); });
    }
    scenes::wireButton(closeBtn, "AdCloseBtn", [this] { close(); });
    if (labelText) labelText->text = data::Localization::getText("ad_label");
    overlay_ = &eng::Overlay::on(gameObject(), kOverlayKind, kOverlayRank);
    overlay_->cover = dim ? dim->getComponent<eng::BoxCollider2D>() : nullptr;
    overlay_->onFit = [this](const eng::Rect& v) { fitToView(v); };
    overlay_->refit(true);
}

void HouseAd::Update() {
    if (closed_) return;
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
// picture for the view's shape, keeping its proportions, covers it too (cut at the sides or at
// the top and bottom, never shown with bars of the game around it); the berry and the basket
// keep their places on it but are moved in, whole, where the cut would take part of them; the
// close button keeps to the view's top-right corner. Whatever moves, zooms or reshapes the view
// under the advertisement, the overlay calls this again.
void HouseAd::fitToView(const eng::Rect& v) {
    const float h = v.height, w = v.width;
    const eng::Vec3 c{v.x + w / 2, v.y + h / 2, 0};
    transform().setPosition({c.x, c.y, transform().position().z});
    if (dim) {
        const float cover = std::max(w, h) * 1.2f;
        dim->transform().setLocalPosition({0, 0, 0});
        dim->transform().setLocalScale({cover, cover, 1});
    }
    const bool tall = h > w && portraitPicture;
    if (picture && tall != portraitShown_) {
        if (auto* sr = dynamic_cast<eng::SpriteRenderer*>(picture->renderer())) {
            sr->setSprite(tall ? portraitPicture : landscapePicture_);
            portraitShown_ = tall;
        }
    }
    if (panel && picture) {
        const eng::Vec2 size = restSize(picture->gameObject());
        const float s = size.x > 0 && size.y > 0 ? coverScale(size, {w, h}) : 1.f;
        panel->transform().setLocalPosition({0, 0, 0});
        panel->transform().setLocalScale({s, s, 1});
        // What shows of the panel, in its own units; the strip along the top that holds the
        // tags and the close button is kept clear.
        const eng::Vec2 half{w / (2 * s), h / (2 * s)};
        constexpr float kMargin = 0.15f;
        const float tags = labelMargin * 1.5f + 2 * pillHeight;
        const float strip =
            std::max(tags, closeBtn ? closeMargin + restSize(closeBtn->gameObject()).y : 0.f) / s;
        // The picture takes taps between that strip and the bottom edge's palm strip: a near
        // miss of the close button must not open the way to the store.
        const float bottom = v.y + h * kPalmStrip, top = v.y + h - strip * s;
        picture->touchArea = MButton::Area{{c.x, (bottom + top) / 2}, {w, top - bottom}};
        picture->fitCollider(); // the picture may have changed
        berryAt_ = berryRest_;
        if (berry) {
            const eng::Vec2 rest = portraitShown_ ? portraitBerryAt : berryRest_.xy();
            // The hop lifts it and the landing squash widens it by up to an eighth.
            const eng::Vec2 r = restSize(*berry);
            const eng::Vec2 b{r.x * std::abs(berryScale_.x), r.y * std::abs(berryScale_.y)};
            const eng::Vec2 at = keepInside(rest, {b.x * 1.125f, b.y}, half, kMargin, bounceHeight + strip);
            berryAt_ = {at.x, at.y, berryRest_.z};
        }
        if (basket) {
            const eng::Vec2 at = keepInside(portraitShown_ ? portraitBasketAt : basketRest_,
                                            localSize(*basket), half, kMargin, strip);
            basket->transform().setLocalPosition({at.x, at.y, basket->transform().localPosition().z});
        }
    }
    if (closeBtn) {
        const eng::Vec2 b = restSize(closeBtn->gameObject());
        closeBtn->transform().setPosition({c.x + w / 2 - closeMargin - b.x / 2,
                                           c.y + h / 2 - closeMargin - b.y / 2,
                                           closeBtn->transform().position().z});
    }
    placeTags(v);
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

void HouseAd::placeTags(const eng::Rect& v) {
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
