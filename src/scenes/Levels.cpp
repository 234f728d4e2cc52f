#include "scenes/Levels.h"

#include "core/MApplication.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Prefs.h"
#include "platform/scene/Renderers.h"
#include "platform/scene/Tweens.h"
#include "scenes/Grid.h"
#include "scenes/SceneButtons.h"
#include "ui/MButton.h"
#include "ui/MLabel.h"
#include "ui/MLevelButton.h"
#include "ui/MSprite.h"

#include <algorithm>
#include <cmath>
#include <string>

using eng::engine;

namespace {
constexpr const char* kLockedPicture = "img/ui/level_button_locked";
const eng::Color kLockedText{0.55f, 0.53f, 0.55f, 1.f};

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

namespace {
// The lowest edge of a button pinned along the top, aligned for the current screen first (the
// scene's start-up may run before the button's own).
float bottomOf(MButton* b, float fallback) {
    if (!b) return fallback;
    b->OnResize();
    return b->y() - b->height() * 0.5f;
}
} // namespace

Levels::Layout Levels::layout() const {
    const MApplication& app = MApplication::instance();
    const eng::Rect& V = app.worldViewArea;
    constexpr float kMargin = 0.2f;
    // Across: the whole view but a margin. Down: below the buttons along the top, above the
    // banner strip at the bottom.
    const float left = V.x + kMargin, right = V.xMax() - kMargin;
    const float top =
        std::min(bottomOf(getButton("BackBtn"), V.yMax()), bottomOf(getButton("ResumeBtn"), V.yMax())) -
        kMargin;
    const float banner = app.viewArea.height > 0 ? MBanner::height() * V.height / app.viewArea.height : 0.f;
    const float bottom = V.y + banner + kMargin;
    const int n = std::max(1, cols * raws);
    Layout best;
    best.cols = n;
    best.rows = 1;
    best.pitch = -1;
    for (int c = 1; c <= n; ++c) {
        if (n % c != 0) continue;
        const int r = n / c;
        const float p =
            std::min((right - left) / static_cast<float>(c), (top - bottom) / static_cast<float>(r));
        if (p > best.pitch) best = {c, r, p, {}, 1};
    }
    best.pitch = std::max(best.pitch, 0.01f);
    // A tile takes most of its cell; what is left is the same gap across and down.
    constexpr float kFill = 0.84f, kMaxScale = 1.2f;
    best.scale = std::min(kMaxScale, best.pitch * kFill / std::max(tileSize_, 0.01f));
    best.first = {(left + right) * 0.5f - best.pitch * static_cast<float>(best.cols - 1) * 0.5f,
                  (top + bottom) * 0.5f + best.pitch * static_cast<float>(best.rows - 1) * 0.5f};
    return best;
}

eng::Vec3 Levels::cellCentre(const Layout& l, int index) const {
    const eng::Vec2 c = scenes::gridCell(index, l.cols, l.first, {l.pitch, l.pitch});
    // The tile's origin, so that its picture (not its origin) sits on the cell's centre.
    return {c.x - tileOffset_.x * l.scale, c.y - tileOffset_.y * l.scale, 0};
}

void Levels::showBtns() {
    btns.clear();
    if (!tile) {
        eng::log::error("Levels: no tile to build the grid from");
        return;
    }
    if (eng::GameObject* pic = childNamed(*tile, "Pic"))
        if (auto* r = pic->getComponent<eng::RenderComponent>()) {
            const eng::Bounds b = r->bounds();
            const eng::Vec3 s = tile->transform().lossyScale();
            tileSize_ = std::max(b.size().x, b.size().y) / std::max(std::abs(s.x), 1e-4f);
            tileOffset_ = {(b.center().x - tile->transform().position().x) / std::max(std::abs(s.x), 1e-4f),
                           (b.center().y - tile->transform().position().y) / std::max(std::abs(s.y), 1e-4f)};
        }
    if (raws >= 1 && cols >= 1) {
        MApplication& app = MApplication::instance();
        const Layout l = layout();
        int opened = app.profile.levels();
        if (app.screenshotUnlock) opened = cols * raws;
        for (int i = 0; i < cols * raws; ++i) {
            eng::GameObject* copy = engine().instantiate(*tile, cellCentre(l, i), 0, nullptr);
            if (!copy) continue;
            copy->transform().setLocalScale({l.scale, l.scale, l.scale});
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
                // An opaque grey tile with a lock in place of the stars: a child sees at once
                // which levels wait, and nothing behind shows through.
                button->setEnable(false);
                eng::tween::setAlphaNow(*copy, 1.f);
                if (eng::GameObject* pic = childNamed(*copy, "Pic"))
                    if (auto* sprite = pic->getComponent<MSprite>()) sprite->setSrc(kLockedPicture);
                if (MLabel* label = copy->getComponentInChildren<MLabel>()) label->setTextColor(kLockedText);
                for (MStar* star : button->stars)
                    if (star) star->gameObject().setActive(false);
                if (eng::GameObject* lock = childNamed(*copy, "Lock")) lock->setActive(true);
            }
            if (MLabel* label = copy->getComponentInChildren<MLabel>()) label->setText(std::to_string(i + 1));
            btns.push_back(copy);
        }
    }
    engine().destroy(*tile);
    tile = nullptr;
}

void Levels::place() {
    const Layout l = layout();
    for (size_t i = 0; i < btns.size(); ++i) {
        eng::GameObject* o = btns[i];
        o->transform().setLocalScale({l.scale, l.scale, l.scale});
        const eng::Vec3 p = cellCentre(l, static_cast<int>(i));
        o->transform().setPosition(p);
        // A pressed button returns to this scale, and its touch area follows the new size.
        if (auto* b = o->getComponent<MButton>()) {
            b->baseScale = {l.scale, l.scale};
            b->fitCollider();
        }
    }
}

void Levels::OnResize() {
    place();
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
