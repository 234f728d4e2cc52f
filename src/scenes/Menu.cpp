#include "scenes/Menu.h"

#include "core/MApplication.h"
#include "data/Localization.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/scene/Renderers.h"
#include "scenes/ParentalGate.h"
#include "scenes/SceneButtons.h"
#include "scenes/TextFit.h"
#include "ui/MButton.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

using eng::engine;

void Menu::reflect(eng::Reflector& r) {
    MScene::reflect(r);
    r.field("Title", Title);
    r.field("TitleLabel", TitleLabel);
    r.field("TitleLeft", TitleLeft);
    r.field("TitleRight", TitleRight);
    r.field("Mascot", Mascot);
    r.field("PlayLabel", PlayLabel);
}

void Menu::InitGui() {
    scenes::wireButton(getButton("SettingsBtn"), "SettingsBtn", [] { engine().loadScene("Settings"); });
    scenes::wireButton(getButton("PlayBtn"), "PlayBtn", [] { engine().loadScene("Levels"); });
    scenes::wireButton(getButton("StickersBtn"), "StickersBtn", [] { engine().loadScene("Stickers"); });
    // A store page is no place for a young child: only an adult who passes the gate gets there.
    scenes::wireButton(getButton("QuillaberryBtn"), "QuillaberryBtn",
                       [] { ParentalGate::open([] { engine().openURL(kStoreUrl); }); });
    // The current player's picture; one tap is the next player's turn (no gate: a child's choice).
    if (MButton* b = getButton("PlayerBtn")) {
        BaseProfile& profile = MApplication::instance().profile;
        b->setSrc(BaseProfile::pictureOf(profile.player()));
        scenes::wireButton(b, "PlayerBtn", [b, &profile] {
            profile.setPlayer(profile.nextPlayer());
            b->setSrc(BaseProfile::pictureOf(profile.player()));
        });
    }
    fitCaption();
    auto* name = TitleLabel ? TitleLabel->getComponent<eng::TextMesh>() : nullptr;
    if (!name || !Title || !TitleLeft || !TitleRight) {
        eng::log::error("Menu: the title needs a ribbon's band, its two ends and a text mesh on it");
        return;
    }
    const std::string text = data::Localization::getText("title");
    if (!text.empty() && text != "Text") name->text = text;
    titleSize_ = name->characterSize;
    // The sky's pictures are in their places only after the scene's first layout.
    resizeGUI();
    fitTitle();
}

void Menu::OnResize() {
    fitTitle();
}

// The ribbon grows with the name: the band as long as the name at its design size, the ends
// beside it, as far as the room between the sky's pictures at the ribbon's height (and the
// screen's sides) allows; only a name longer than that room shrinks.
void Menu::fitTitle() {
    auto* name = TitleLabel ? TitleLabel->getComponent<eng::TextMesh>() : nullptr;
    if (!name || !Title || !TitleLeft || !TitleRight || titleSize_ <= 0) return;
    eng::Transform& band = Title->transform();
    const float k = std::abs(band.localScale().y); // the ribbon's design scale
    band.setLocalScale({k, k, 1});
    for (eng::GameObject* o : {TitleLabel, TitleLeft, TitleRight})
        o->transform().setLocalScale({1, 1, 1});
    name->characterSize = titleSize_;
    const float nameW = name->bounds().size().x;

    // The room: half of it either side of the ribbon's middle, to the nearest picture that
    // shares its height (the ribbon reaches from its ends' tops to their tails' tips).
    const eng::Rect v = MApplication::instance().worldViewArea;
    const float cx = band.position().x, cy = band.position().y, margin = 0.15f;
    const float top = cy + 0.82f * k, bottom = cy - 0.5f * k;
    float half = std::min(cx - v.x, v.xMax() - cx) - margin;
    for (const char* other : {"Sun", "Cloud", "SmallCloud"}) {
        eng::GameObject* o = engine().find(other);
        auto* r = o && o->activeInHierarchy() ? o->getComponent<eng::SpriteRenderer>() : nullptr;
        if (!r) continue;
        const eng::Bounds b = r->bounds();
        if (b.max.y < bottom || b.min.y > top) continue;
        if (b.max.x <= cx) half = std::min(half, cx - b.max.x - margin);
        if (b.min.x >= cx) half = std::min(half, b.min.x - cx - margin);
    }
    // Where the room is short of the name, the ends narrow first (to kNarrowestEnd of their width),
    // the name only after them.
    const float need = std::max(nameW + 2 * kNamePad * k, kShortestBand * k);
    const float endW = (kEndWidth - kEndOverlap) * k;
    const float squash = std::clamp((half - need / 2) / endW, kNarrowestEnd, 1.f);
    const float bandW = std::min(std::max(0.f, half - endW * squash) * 2, need);
    if (nameW + 2 * kNamePad * k > bandW) scenes::fitWidth(*name, titleSize_, bandW - 2 * kNamePad * k);

    // The band's picture is one unit long: its stretch is its length. What stands on it keeps
    // its own proportions.
    const float stretch = std::max(0.01f, bandW / k);
    band.setLocalScale({k * stretch, k, 1});
    TitleLabel->transform().setLocalScale({1 / stretch, 1, 1});
    for (eng::GameObject* o : {TitleLeft, TitleRight})
        o->transform().setLocalScale({squash / stretch, 1, 1});
    const float endAt = 0.5f + (kEndWidth / 2 - kEndOverlap) * squash / stretch;
    for (auto [o, side] : {std::pair{TitleLeft, -1.f}, std::pair{TitleRight, 1.f}}) {
        const eng::Vec3 p = o->transform().localPosition();
        o->transform().setLocalPosition({side * endAt, p.y, p.z});
    }
}

// The caption shrinks to its pill's band in languages where it runs long. Its text is set here,
// not left to its label's start, so the fit sees the text it is drawn with.
void Menu::fitCaption() {
    auto* caption = PlayLabel ? PlayLabel->getComponent<eng::TextMesh>() : nullptr;
    const eng::Transform* pill = PlayLabel ? PlayLabel->transform().parent() : nullptr;
    if (!caption || !pill || !pill->gameObject().getComponent<eng::SpriteRenderer>()) {
        eng::log::error("Menu: the play caption needs a text mesh on a pill picture");
        return;
    }
    const std::string text = data::Localization::getText("play");
    if (!text.empty()) caption->text = text;
    scenes::fitWidth(*caption, caption->characterSize, kCaptionBand / 100.f * std::abs(pill->lossyScale().x));
}

void Menu::OnBackClick() {
    // With the gate up the back key only closes the gate (the gate handles it itself).
    if (ParentalGate::isOpen()) return;
    engine().quit();
}
