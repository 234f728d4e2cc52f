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

#include <cmath>
#include <string>

using eng::engine;

void Menu::reflect(eng::Reflector& r) {
    MScene::reflect(r);
    r.field("Title", Title);
    r.field("TitleLabel", TitleLabel);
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
    // The name shrinks to the ribbon's band in languages where it runs long.
    auto* name = TitleLabel ? TitleLabel->getComponent<eng::TextMesh>() : nullptr;
    if (!name || !Title) {
        eng::log::error("Menu: the title needs a ribbon with a text mesh on it");
        return;
    }
    const std::string text = data::Localization::getText("title");
    if (!text.empty() && text != "Text") name->text = text;
    scenes::fitWidth(*name, name->characterSize,
                     kBandWidth / 100.f * std::abs(Title->transform().lossyScale().x));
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
