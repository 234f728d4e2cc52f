#include "scenes/Menu.h"

#include "core/MApplication.h"
#include "platform/core/Engine.h"
#include "platform/scene/Renderers.h"
#include "scenes/ParentalGate.h"
#include "scenes/SceneButtons.h"
#include "ui/MButton.h"

using eng::engine;

namespace {
void showRenderer(eng::GameObject* o, bool on) {
    if (!o) return;
    if (auto* r = o->getComponent<eng::RenderComponent>()) r->setEnabled(on);
}
} // namespace

void Menu::reflect(eng::Reflector& r) {
    MScene::reflect(r);
    r.field("Title", Title);
    r.field("Logo", Logo);
}

void Menu::InitGui() {
    scenes::wireButton(getButton("SettingsBtn"), "SettingsBtn", [] { engine().loadScene("Settings"); });
    scenes::wireButton(getButton("PlayBtn"), "PlayBtn", [] { engine().loadScene("Levels"); });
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
    showRenderer(Title, false);
    showRenderer(Logo, true);
}

void Menu::OnBackClick() {
    // With the gate up the back key only closes the gate (the gate handles it itself).
    if (ParentalGate::isOpen()) return;
    engine().quit();
}
