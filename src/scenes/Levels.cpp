#include "scenes/Levels.h"

#include "core/MApplication.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/scene/Renderers.h"
#include "platform/scene/Tweens.h"
#include "scenes/SceneButtons.h"
#include "ui/MButton.h"
#include "ui/MLabel.h"
#include "ui/MLevelButton.h"

#include <algorithm>
#include <cmath>
#include <string>

using eng::engine;

namespace {
eng::GameObject* childNamed(const eng::GameObject& root, const std::string& name) {
    eng::GameObject* found = nullptr;
    root.visit(true, [&](const eng::GameObject& o) {
        if (&o != &root && o.name() == name) found = const_cast<eng::GameObject*>(&o);
        return found == nullptr;
    });
    return found;
}
} // namespace

void Levels::reflect(eng::Reflector& r) {
    MScene::reflect(r);
    r.field("cols", cols);
    r.field("raws", raws);
    r.field("tile", tile);
}

void Levels::InitGui() {
    scenes::wireButton(getButton("BackBtn"), "BackBtn", [] { engine().loadScene("Menu"); });
    if (MButton* resume = getButton("ResumeBtn")) {
        // Acts on the press, without waiting for the release. The game plays the level stored
        // under "CurLvl", so this continues where the player left off; currentLevel is only
        // reset as before.
        resume->onDown = [](MButton&) {
            scenes::playSound("DownSnd");
            MApplication::instance().currentLevel = 0;
            engine().loadScene("Game");
        };
    } else {
        eng::log::error("No button \"ResumeBtn\" in the scene");
    }
    distribToLayer();
    showBtns();
}

float Levels::reserve() const {
    const MApplication& app = MApplication::instance();
    MButton* backBtn = getButton("BackBtn");
    const float bh = backBtn ? backBtn->height() : 0.f;
    const float ov = bh - std::abs(app.worldViewArea.y - app.worldGameArea.y);
    return ov > 0 ? ov : 0.f;
}

eng::Vec3 Levels::cellCentre(int row, int col) const {
    const MApplication& app = MApplication::instance();
    const eng::Rect& A = app.worldGameArea;
    const float ov = reserve();
    const float cw = A.width / static_cast<float>(cols);
    const float ch = (A.height - ov) / static_cast<float>(raws);
    const float e = app.useStars ? 0.05f : 0.f;
    // Rows run down from |A.y| - ov: with the camera on the origin |A.y| is as far above the
    // origin as the game area's bottom edge is below it, and the strip above stays free.
    return {A.x + cw * (static_cast<float>(col) + 0.5f),
            std::abs(A.y) - ch * (static_cast<float>(row) + 0.5f) - ov + e, 0};
}

void Levels::showBtns() {
    btns.clear();
    if (!tile) {
        eng::log::error("Levels: no tile to build the grid from");
        return;
    }
    if (raws >= 1 && cols >= 1) {
        MApplication& app = MApplication::instance();
        const eng::Rect& A = app.worldGameArea;
        const float s = (A.height - reserve()) / A.height;
        int opened = app.profile.levels();
        if (app.screenshotUnlock) opened = cols * raws;
        for (int r = 0; r < raws; ++r)
            for (int c = 0; c < cols; ++c) {
                const int i = r * cols + c;
                eng::GameObject* copy = engine().instantiate(*tile, cellCentre(r, c), 0, nullptr);
                if (!copy) continue;
                copy->transform().setLocalScale({s, s, s});
                const int stars = app.profile.getStars(i);
                auto* button = copy->getComponent<MLevelButton>();
                if (!button) {
                    eng::log::error("Levels: the tile has no MLevelButton");
                } else if (i < opened) {
                    button->SetStars(stars);
                    button->onDown = [](MButton&) { scenes::playSound("DownSnd"); };
                    button->onClick = [this](MButton& b) {
                        scenes::playSound("UpSnd");
                        auto it = std::find(btns.begin(), btns.end(), &b.gameObject());
                        if (it != btns.end()) playLevel(static_cast<int>(it - btns.begin()));
                    };
                } else {
                    // The whole tile fades, not only its own renderer, and a lock replaces the
                    // stars, so a child sees at once which levels wait.
                    eng::tween::setAlphaNow(*copy, 0.5f);
                    button->setEnable(false);
                    for (MStar* star : button->stars)
                        if (star) star->gameObject().setActive(false);
                    if (eng::GameObject* lock = childNamed(*copy, "Lock")) {
                        lock->setActive(true);
                        eng::tween::setAlphaNow(*lock, 1.f);
                    }
                }
                if (MLabel* label = copy->getComponentInChildren<MLabel>())
                    label->setText(std::to_string(i + 1));
                btns.push_back(copy);
            }
    }
    engine().destroy(*tile);
    tile = nullptr;
}

void Levels::OnResize() {
    if (raws < 1) return;
    for (int r = 0; r < raws; ++r)
        for (int c = 0; c < cols; ++c) {
            const size_t i = static_cast<size_t>(c + r * cols);
            if (i >= btns.size()) return;
            if (auto* b = btns[i]->getComponent<MButton>()) {
                const eng::Vec3 p = cellCentre(r, c);
                b->setX(p.x);
                b->setY(p.y);
            }
        }
}

void Levels::OnBackClick() {
    engine().loadScene("Menu");
}

void Levels::playLevel(int index) {
    MApplication::instance().currentLevel = index;
    // The game plays the level stored here; currentLevel alone would not reach it.
    engine().prefs().setInt(MApplication::instance().profile.key("CurLvl"), index);
    engine().prefs().flush();
    engine().loadScene("Game");
}
