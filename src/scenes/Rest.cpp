#include "scenes/Rest.h"

#include "core/MApplication.h"
#include "data/Localization.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/scene/Renderers.h"
#include "scenes/ParentalGate.h"
#include "scenes/SceneButtons.h"
#include "scenes/TextFit.h"
#include "ui/MButton.h"
#include "ui/MLabel.h"

using eng::engine;

void Rest::reflect(eng::Reflector& r) {
    MScene::reflect(r);
    r.field("Title", Title);
}

void Rest::InitGui() {
    // A popup that was up when the screen came in (the level-finished one) held the game time.
    MApplication::instance().setPause(false);
    scenes::wireButton(getButton("ParentsBtn"), "ParentsBtn", [this] { askParent(); });
    if (MLabel* title = Title ? Title->getComponent<MLabel>() : nullptr) {
        title->setText(data::Localization::getText("rest_time"));
        titleSize_ = title->textSize();
        fitTitle();
    } else {
        eng::log::error("Rest: Title needs an MLabel");
    }
    distribToLayer();
}

void Rest::OnResize() {
    fitTitle();
}

void Rest::fitTitle() {
    MLabel* title = Title ? Title->getComponent<MLabel>() : nullptr;
    eng::TextMesh* t = title ? title->textMesh() : nullptr;
    if (!t || titleSize_ <= 0) return;
    const MApplication& app = MApplication::instance();
    const std::string text = data::Localization::getText("rest_time");
    if (app.isLandscape) {
        // Clear of the grown-ups' button in the corner.
        MButton* b = getButton("ParentsBtn");
        const float corner = b ? b->width() + 0.4f : 0.f;
        t->text = text;
        scenes::fitWidth(*t, titleSize_, app.worldViewArea.width - 2 * corner);
    } else {
        // Portrait: under the button, larger and in two lines where one would shrink it.
        scenes::fitBox(*t, text, titleSize_ * 1.4f, app.worldViewArea.width - 0.8f, 3.f);
    }
    // Aligned again: its top edge stays where it was anchored.
    title->OnResize();
    // The teddy lower in portrait, in the middle of the room the title leaves.
    if (eng::GameObject* teddy = engine().find("Teddy"))
        teddy->transform().setPosition({0, app.isLandscape ? -0.5f : -1.6f, teddy->transform().position().z});
}

void Rest::askParent() {
    ParentalGate::open([] {
        MApplication::instance().playTime.rested();
        engine().loadScene("Menu");
    });
}
