/*
 * Builds a sticker book by copying one template object per sticker, then tints and places the
 * copies. InitGui fills cells_ once; showBook and layout both work on that list, so they run after
 * it is filled. Turning to another player repeats only the tinting, and a resize repeats only the
 * placing. The book on show is kept in player_, apart from the profile's current player, which is
 * only read here.
 */
#include "scenes/Stickers.h"

#include "core/MApplication.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Prefs.h"
#include "platform/scene/Renderers.h"
#include "scenes/Grid.h"
#include "scenes/SceneButtons.h"
#include "ui/MButton.h"

#include <algorithm>
#include <cmath>
#include <string>

using eng::engine;

namespace {
// A sticker's picture is 1.4 units wide at scale 1.
constexpr float kStickerSize = 1.4f;
} // namespace

void Stickers::reflect(eng::Reflector& r) {
    MScene::reflect(r);
    r.field("cell", cell);
}

void Stickers::InitGui() {
    // Wired before the check on the template, so the way back is set up even when no cells can be
    // made.
    scenes::wireButton(getButton("BackBtn"), "BackBtn", [] { engine().loadScene("Menu"); });
    if (!cell) {
        eng::log::error("Stickers: the scene needs a cell");
        return;
    }
    for (int i = 0; i < BaseProfile::kStickers; ++i) {
        eng::GameObject* o = engine().instantiate(*cell);
        if (!o) continue;
        o->setName("Sticker_" + std::to_string(i));
        if (auto* sr = o->getComponent<eng::SpriteRenderer>())
            sr->setSprite(eng::SpriteRef::load(BaseProfile::stickerPicture(i)));
        o->setActive(true);
        cells_.push_back(o);
    }
    BaseProfile& profile = MApplication::instance().profile;
    if (MButton* b = getButton("PlayerBtn"))
        scenes::wireButton(b, "PlayerBtn", [this] {
            // The list is read anew at each press and wraps round: with players 0, 2 and 3, the
            // book after 2 is 3 and after 3 is 0. A player no longer listed leads to the first.
            const std::vector<int> all = MApplication::instance().profile.players();
            const auto it = std::find(all.begin(), all.end(), player_);
            showBook(it == all.end() || it + 1 == all.end() ? all.front() : *(it + 1));
        });
    showBook(profile.player());
    layout();
    distribToLayer();
}

void Stickers::showBook(int player) {
    player_ = player;
    BaseProfile& profile = MApplication::instance().profile;
    const int current = profile.player();
    // The book of another player is read through that player's key, without making it current.
    const int won = engine().prefs().getInt(BaseProfile::keyOf(player, "stickers"), 0);
    // Bit i of the saved number lights cell i: 5 (binary 101) turns cells 0 and 2 white and leaves
    // the rest faint.
    for (size_t i = 0; i < cells_.size(); ++i)
        if (auto* sr = cells_[i]->getComponent<eng::SpriteRenderer>())
            sr->materialColor = (won >> i) & 1 ? eng::Color::white() : kMissing;
    if (MButton* b = getButton("PlayerBtn")) {
        b->setSrc(BaseProfile::pictureOf(player));
        // One player alone has nobody else's book to show.
        b->gameObject().setActive(profile.players().size() > 1 || player != current);
    }
}

void Stickers::OnResize() {
    layout();
}

void Stickers::OnBackClick() {
    engine().loadScene("Menu");
}

// The cells in the grid of six, eight or four columns that gives the largest stickers between
// the buttons' band along the top and the strip along the bottom edge.
void Stickers::layout() {
    // Without a template the list stays empty, and a resize can still call this.
    if (cells_.empty()) return;
    const eng::Rect v = MApplication::instance().worldViewArea;
    MButton* backBtn = getButton("BackBtn");
    const float top = v.yMax() - (backBtn ? backBtn->height() : 1.2f) - 0.35f;
    const float bottom = v.y + 0.05f * v.height;
    const float margin = 0.3f;
    const int n = static_cast<int>(cells_.size());
    int bestCols = 6;
    float bestSize = 0;
    for (int cols : {3, 4, 6, 8}) {
        // Rounds up, so a part-filled last row counts: 10 stickers in 4 columns need 3 rows.
        const int rows = (n + cols - 1) / cols;
        const float size = std::min((v.width - 2 * margin) / static_cast<float>(cols),
                                    (top - bottom) / static_cast<float>(rows));
        // On a tie the fewer columns stay, as they are tried first.
        if (size > bestSize) {
            bestSize = size;
            bestCols = cols;
        }
    }
    const int rows = (n + bestCols - 1) / bestCols;
    // The picture fills nine tenths of its square: a 1.4 square gives scale 0.9, a sticker 1.26
    // wide.
    const float k = bestSize * 0.9f / kStickerSize;
    const float gridW = bestSize * static_cast<float>(bestCols), gridH = bestSize * static_cast<float>(rows);
    const float x0 = v.x + (v.width - gridW) / 2 + bestSize / 2;
    // Centre of the first row, with the grid centred in the band: bottom 0, top 6 and two rows of
    // 2 give 5 - 1 = 4.
    const float y0 = bottom + (top - bottom + gridH) / 2 - bestSize / 2;
    for (int i = 0; i < n; ++i) {
        eng::GameObject& o = *cells_[static_cast<size_t>(i)];
        const eng::Vec2 p = scenes::gridCell(i, bestCols, {x0, y0}, {bestSize, bestSize});
        o.transform().setPosition({p.x, p.y, o.transform().position().z});
        o.transform().setLocalScale({k, k, 1});
    }
}
