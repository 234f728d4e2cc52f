#include "scenes/Menu.h"

#include "data/Localization.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/scene/Renderers.h"
#include "scenes/ParentalGate.h"
#include "scenes/SceneButtons.h"
#include "scenes/TextFit.h"

#include <cmath>
#include <string>

using eng::engine;

void Menu::reflect(eng::Reflector& r) {
    MScene::reflect(r);
    r.field("Title", Title);
    r.field("TitleLabel", TitleLabel);
    r.field("Mascot", Mascot);
}

void Menu::InitGui() {
    scenes::wireButton(getButton("SettingsBtn"), "SettingsBtn", [] { engine().loadScene("Settings"); });
    scenes::wireButton(getButton("PlayBtn"), "PlayBtn", [] { engine().loadScene("Levels"); });
    // A store page is no place for a young child: only an adult who passes the gate gets there.
    scenes::wireButton(getButton("QuillaberryBtn"), "QuillaberryBtn",
                       [] { ParentalGate::open([] { engine().openURL(kStoreUrl); }); });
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

void Menu::OnBackClick() {
    // With the gate up the back key only closes the gate (the gate handles it itself).
    if (ParentalGate::isOpen()) return;
    engine().quit();
}
