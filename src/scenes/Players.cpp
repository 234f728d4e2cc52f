#include "scenes/Players.h"

#include "core/MApplication.h"
#include "data/Localization.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/scene/Renderers.h"
#include "scenes/Grid.h"
#include "scenes/SceneButtons.h"
#include "scenes/TextFit.h"
#include "ui/MButton.h"
#include "ui/MLabel.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

using eng::engine;

namespace {

constexpr float kTileW = 1.8f, kTileH = 0.84f, kWideW = 3.72f, kStepX = 2.1f, kPicture = 1.2f;
constexpr float kTextSize = 0.34f;
constexpr const char* kTile = "img/ui/tile";
constexpr const char* kWideTile = "img/ui/tile_wide";
// A column of the grid from its top, at its design size: the picture, the progress row (its
// middle; kProgressH high), the question (its middle) and the first tile (its middle).
constexpr float kProgressAt = 1.65f, kProgressH = 0.5f, kAskAt = 2.15f, kTileAt = 2.84f;
// The column's height, the second tile and a margin included, and how far it may grow.
constexpr float kColumnH = kTileAt + 1.5f * kTileH + 0.12f + 0.1f, kMaxGrow = 1.7f;
// The question's size, and the band it takes over the tiles where they stand beside the picture.
constexpr float kAskSize = 0.3f, kAskBand = 0.5f;

eng::TextMesh* textOf(eng::GameObject* o) {
    return o ? o->getComponentInChildren<eng::TextMesh>(true) : nullptr;
}

void setText(eng::GameObject* o, const std::string& key, float maxWidth) {
    if (eng::TextMesh* t = textOf(o)) {
        t->text = key.empty() ? std::string() : data::Localization::getText(key);
        scenes::fitWidth(*t, kTextSize, maxWidth);
    }
}

void place(eng::GameObject& o, float x, float y) {
    o.transform().setPosition({x, y, o.transform().position().z});
}

// The progress row's pictures and counts side by side, a count close to its picture and the two
// pairs apart, the whole row centred on its object whatever the counts' digits; its width.
float arrangeProgress(eng::GameObject& row) {
    std::vector<std::pair<eng::Transform*, float>> parts; // each with its width in the row's units
    const float scale = std::max(1e-4f, std::abs(row.transform().lossyScale().x));
    for (eng::Transform* t : row.transform().children())
        if (auto* r = t->gameObject().getComponent<eng::RenderComponent>())
            parts.push_back({t, r->bounds().size().x / scale});
    float total = 0;
    for (size_t i = 0; i < parts.size(); ++i)
        total += parts[i].second + (i == 0 ? 0.f : i % 2 ? 0.06f : 0.28f);
    float x = -total / 2;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) x += i % 2 ? 0.06f : 0.28f;
        const auto [t, w] = parts[i];
        // A count is anchored at its left end, a picture at its middle.
        const bool text = t->gameObject().getComponent<eng::TextMesh>() != nullptr;
        t->setLocalPosition({text ? x : x + w / 2, t->localPosition().y, t->localPosition().z});
        x += w;
    }
    return total;
}

bool inUse(int i) {
    const std::vector<int> all = MApplication::instance().profile.players();
    return std::find(all.begin(), all.end(), i) != all.end();
}

} // namespace

void Players::reflect(eng::Reflector& r) {
    MScene::reflect(r);
    r.field("Title", Title);
    r.field("tile", tile);
    r.field("slot", slot);
    r.field("progress", progress);
}

void Players::InitGui() {
    scenes::wireButton(getButton("BackBtn"), "BackBtn", [] { engine().loadScene("Parents"); });
    if (MLabel* title = Title ? Title->getComponent<MLabel>() : nullptr)
        title->setText(data::Localization::getText("players_title"));
    if (!tile || !slot) {
        eng::log::error("Players: the scene needs a tile and a slot");
        return;
    }
    for (int i = 0; i < BaseProfile::kMaxPlayers; ++i) {
        const size_t k = static_cast<size_t>(i);
        eng::GameObject* pic = engine().instantiate(*slot);
        eng::GameObject* a = engine().instantiate(*tile);
        eng::GameObject* b = engine().instantiate(*tile);
        eng::GameObject* won = progress ? engine().instantiate(*progress) : nullptr;
        if (!pic || !a || !b) continue;
        if (won) {
            won->setName("Progress" + std::to_string(i));
            progress_[k] = won;
        }
        pic->setName("Slot" + std::to_string(i));
        a->setName("SlotA" + std::to_string(i));
        b->setName("SlotB" + std::to_string(i));
        if (auto* r = pic->getComponent<eng::SpriteRenderer>())
            r->setSprite(eng::SpriteRef::load(BaseProfile::pictureOf(i)));
        for (eng::GameObject* o : {pic, a, b})
            o->setActive(true);
        pictures_[k] = pic;
        a_[k] = a->getComponent<MButton>();
        b_[k] = b->getComponent<MButton>();
        scenes::wireButton(a_[k], a->name(), [this, i] { tapA(i); });
        scenes::wireButton(b_[k], b->name(), [this, i] { tapB(i); });
    }
    show();
    layout();
    distribToLayer();
}

void Players::OnResize() {
    layout();
}

void Players::OnBackClick() {
    engine().loadScene("Parents");
}

// A free slot: A asks to add. A slot in use: A asks to reset, B to remove. While asking, A is yes
// and B is no.
void Players::tapA(int i) {
    BaseProfile& profile = MApplication::instance().profile;
    Ask& ask = ask_[static_cast<size_t>(i)];
    if (!inUse(i)) {
        if (ask == Ask::Add) profile.addPlayer(i);
        ask = ask == Ask::Add ? Ask::None : Ask::Add;
    } else if (ask == Ask::None) {
        ask = Ask::Reset;
    } else {
        if (ask == Ask::Reset) profile.clearProgress(i);
        if (ask == Ask::Remove) profile.removePlayer(i);
        ask = Ask::None;
    }
    show();
}

void Players::tapB(int i) {
    Ask& ask = ask_[static_cast<size_t>(i)];
    if (!inUse(i)) {
        ask = Ask::None; // no to adding
    } else {
        ask = ask == Ask::None ? Ask::Remove : Ask::None;
    }
    show();
}

void Players::show() {
    const BaseProfile& profile = MApplication::instance().profile;
    const bool onlyOne = profile.players().size() == 1;
    current_ = profile.player();
    for (int i = 0; i < BaseProfile::kMaxPlayers; ++i) {
        const size_t k = static_cast<size_t>(i);
        if (!a_[k] || !b_[k] || !pictures_[k]) continue;
        const bool used = inUse(i);
        if (used == (ask_[k] == Ask::Add)) ask_[k] = Ask::None; // the slot changed under the question
        const Ask ask = ask_[k];
        if (auto* r = pictures_[k]->getComponent<eng::SpriteRenderer>()) r->color.a = used ? 1.f : 0.35f;
        // What the player has won, in pictures with their counts; a free slot has nothing yet.
        if (eng::GameObject* won = progress_[k]) {
            won->setActive(used);
            const BaseProfile::Progress got = BaseProfile::progressOf(i);
            for (eng::Transform* t : won->transform().children())
                if (auto* count = t->gameObject().getComponent<eng::TextMesh>())
                    count->text =
                        std::to_string(t->gameObject().name() == "Stars" ? got.stars : got.stickers);
            arrangeProgress(*won);
        }
        setText(pictures_[k],
                ask == Ask::Reset    ? "player_clear_q"
                : ask == Ask::Remove ? "player_remove_q"
                : ask == Ask::Add    ? "player_add_q"
                                     : "",
                kStepX - 0.1f);
        const char* aKey = ask != Ask::None ? "confirm_yes" : used ? "player_clear" : "player_add";
        setText(&a_[k]->gameObject(), aKey, kTileW - 0.3f);
        setText(&b_[k]->gameObject(), ask == Ask::None ? "player_remove" : "confirm_no", kTileW - 0.3f);
        // The last player stays: nothing offers to remove it.
        b_[k]->gameObject().setActive(ask == Ask::Add || (used && !(onlyOne && ask == Ask::None)));
    }
    layout();
}

void Players::layout() {
    const MApplication& app = MApplication::instance();
    const eng::Rect v = app.worldViewArea;
    MButton* backBtn = getButton("BackBtn");
    const float top = v.yMax() - (backBtn ? backBtn->height() : 1.2f) - 0.4f;
    const float bottom = v.y + 0.04f * v.height + 0.1f;
    const float cx = v.x + v.width / 2;
    // Every tile w x h, its text at one size, the largest at which each fits its pill: no word
    // shows smaller than the others.
    auto fitTiles = [&](float w, float h) {
        const bool wide = scenes::widePill(w, h);
        const float kx = w / (wide ? kWideW : kTileW), ky = h / kTileH;
        float size = kTextSize * ky;
        for (int i = 0; i < BaseProfile::kMaxPlayers; ++i)
            for (MButton* b : {a_[static_cast<size_t>(i)], b_[static_cast<size_t>(i)]})
                if (eng::TextMesh* t = b ? textOf(&b->gameObject()) : nullptr) {
                    b->setSrc(wide ? kWideTile : kTile);
                    b->setScaleX(kx);
                    b->setScaleY(ky);
                    b->baseScale = {kx, ky};
                    b->fitCollider();
                    // The text keeps its proportions in the stretched tile.
                    t->transform().setLocalScale({1 / kx, 1 / ky, 1});
                    std::string text = t->text;
                    std::replace(text.begin(), text.end(), '\n', ' ');
                    scenes::fitPill(*t, text, kTextSize * ky, w, h, wide ? kWideW : kTileW);
                    size = std::min(size, t->characterSize);
                }
        for (MButton* b : a_)
            if (eng::TextMesh* t = b ? textOf(&b->gameObject()) : nullptr) t->characterSize = size;
        for (MButton* b : b_)
            if (eng::TextMesh* t = b ? textOf(&b->gameObject()) : nullptr) t->characterSize = size;
        return size;
    };
    // Landscape: four columns, each a picture over its progress, its question and its two
    // tiles. Portrait: two by two. Either grows to take the height between the title and the
    // bottom strip, as far as the width allows. Or, where the screen is tall enough for it, one
    // row per player, the picture and its progress beside the question and the two tiles,
    // which then take most of the width.
    const int cols = app.isLandscape ? 4 : 2, gridRows = BaseProfile::kMaxPlayers / cols;
    const float room = top - bottom, rowGap = 0.35f;
    const float across = (v.width - 0.6f) / static_cast<float>(cols);
    const float k = std::min(
        {kMaxGrow,
         (room - rowGap * static_cast<float>(gridRows - 1)) / (kColumnH * static_cast<float>(gridRows)),
         (across - 0.2f) / kTileW});
    const float pitch = std::min(across, kTileW * 1.6f * k);
    const float tileW = std::min(pitch - 0.2f, kTileW * 1.3f * k);
    float size = fitTiles(tileW, kTileH * k);
    // One row per player: the question over two tiles, 0.2 between rows.
    const float rowK = std::min(1.5f, (top - bottom - 3 * 0.2f - 4 * 0.12f) / (4 * (kAskBand + 2 * kTileH)));
    const float pictureW = 1.2f * kPicture * rowK, rowsLeft = v.x + 0.3f + pictureW + 0.2f;
    const float rowTileW = std::min(3.6f, v.xMax() - 0.3f - rowsLeft);
    const bool rows = !app.isLandscape && fitTiles(rowTileW, kTileH * rowK) > 1.01f * size;
    if (!rows) size = fitTiles(tileW, kTileH * k);
    const float rowH = (kAskBand + 2 * kTileH) * rowK + 0.12f;
    // The grid stands in the middle of its room where the width holds it smaller.
    const float gridH =
        kColumnH * k * static_cast<float>(gridRows) + rowGap * static_cast<float>(gridRows - 1);
    const float gridTop = top - std::max(0.f, room - gridH) / 2;
    // Every progress row at one size, no wider than most of its column (rows: its picture's), so
    // that each stands clearly under its own player.
    float wonScale = rows ? rowK : k;
    for (eng::GameObject* won : progress_)
        if (won && won->activeSelf())
            wonScale = std::min(wonScale, (rows ? pictureW + 0.2f : 0.8f * pitch) /
                                              std::max(0.1f, arrangeProgress(*won)));
    for (int i = 0; i < BaseProfile::kMaxPlayers; ++i) {
        const size_t n = static_cast<size_t>(i);
        if (!a_[n] || !b_[n] || !pictures_[n]) continue;
        // The player whose turn it is shows a little bigger.
        const float s = rows ? rowK : k, p = (i == current_ ? 1.2f : 1.f) * s;
        pictures_[n]->transform().setLocalScale({p, p, 1});
        eng::TextMesh* ask = textOf(pictures_[n]);
        eng::GameObject* won = progress_[n];
        if (rows) {
            const float rowTop = top - static_cast<float>(i) * (rowH + 0.2f);
            // The picture and the tiles beside it stand in the middle of the screen together.
            const float left = cx - (pictureW + 0.2f + rowTileW) / 2;
            const float picX = left + pictureW / 2, x = left + pictureW + 0.2f + rowTileW / 2;
            const float picY = rowTop - pictureW / 2, askY = rowTop - kAskBand / 2 * rowK;
            place(*pictures_[n], picX, picY);
            if (won) {
                won->transform().setLocalScale({wonScale, wonScale, 1});
                place(*won, picX, rowTop - pictureW - kProgressH / 2 * wonScale - 0.05f);
            }
            if (ask) {
                ask->transform().setLocalPosition({(x - picX) / p, (askY - picY) / p, 0});
                scenes::fitWidth(*ask, kAskSize * s / p, rowTileW);
            }
            place(a_[n]->gameObject(), x, rowTop - (kAskBand + kTileH / 2) * rowK);
            place(b_[n]->gameObject(), x, rowTop - (kAskBand + kTileH * 1.5f) * rowK - 0.12f);
            continue;
        }
        const eng::Vec2 cell =
            scenes::gridCell(i, cols, {cx - static_cast<float>(cols - 1) / 2 * pitch, gridTop},
                             {pitch, kColumnH * k + rowGap});
        const float x = cell.x, colTop = cell.y;
        const float picY = colTop - kPicture * k / 2;
        place(*pictures_[n], x, picY);
        if (won) {
            won->transform().setLocalScale({wonScale, wonScale, 1});
            place(*won, x, colTop - kProgressAt * k);
        }
        if (ask) {
            // As far under the picture whether it shows bigger or not, clear of the tiles.
            ask->transform().setLocalPosition({0, (colTop - kAskAt * k - picY) / p, 0});
            scenes::fitWidth(*ask, kAskSize * k / p, pitch - 0.1f);
        }
        place(a_[n]->gameObject(), x, colTop - kTileAt * k);
        place(b_[n]->gameObject(), x, colTop - (kTileAt + kTileH + 0.12f) * k);
    }
    if (MLabel* title = Title ? Title->getComponent<MLabel>() : nullptr)
        if (eng::TextMesh* t = title->textMesh())
            scenes::fitWidth(*t, 0.7f, v.width - 2 * ((backBtn ? backBtn->width() : 0.f) + 0.4f));
}
