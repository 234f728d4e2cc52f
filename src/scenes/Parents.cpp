#include "scenes/Parents.h"

#include "core/MApplication.h"
#include "data/Localization.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/scene/Renderers.h"
#include "scenes/SceneButtons.h"
#include "scenes/TextFit.h"
#include "ui/MButton.h"
#include "ui/MLabel.h"

#include <algorithm>

using eng::engine;

namespace {

constexpr const char* kTileOff = "img/ui/tile";
constexpr const char* kTileOn = "img/ui/tile_on";
// The device's tile takes two cells: its name is long in most languages.
constexpr const char* kWideOff = "img/ui/tile_wide";
constexpr const char* kWideOn = "img/ui/tile_wide_on";
// Pictures of the tiles at scale 1, the space between two tiles (world units) and the text's
// size in a tile of scale 1.
constexpr float kTileW = 1.8f, kTileH = 0.84f, kWideW = 3.72f, kSpace = 0.12f;
constexpr float kTextSize = 0.34f, kHeadingSize = 0.4f;

eng::TextMesh* textOf(eng::GameObject* o) {
    return o ? o->getComponentInChildren<eng::TextMesh>(true) : nullptr;
}

void place(eng::GameObject& o, float x, float y) {
    o.transform().setPosition({x, y, o.transform().position().z});
}

std::string minutesText(int minutes) {
    if (minutes == 0) return data::Localization::getText("rest_off");
    std::string t = data::Localization::getText("minutes_n");
    const auto at = t.find("{n}");
    if (at == std::string::npos) return std::to_string(minutes) + " " + t;
    return t.replace(at, 3, std::to_string(minutes));
}

} // namespace

void Parents::reflect(eng::Reflector& r) {
    MScene::reflect(r);
    r.field("Title", Title);
    r.field("tile", tile);
    r.field("languageHeading", languageHeading);
    r.field("restHeading", restHeading);
}

std::string Parents::languageTileName(const std::string& code) {
    return "Lang_" + (code.empty() ? std::string("device") : code);
}

std::string Parents::restTileName(int minutes) {
    return "Rest_" + std::to_string(minutes);
}

MButton* Parents::makeTile(const std::string& name, const std::string& text, bool ownFace, int face) {
    eng::GameObject* o = engine().instantiate(*tile);
    if (!o) return nullptr;
    o->setName(name);
    if (eng::TextMesh* t = textOf(o)) {
        t->text = text;
        if (ownFace) t->face = static_cast<eng::FontFace>(face);
    }
    o->setActive(true);
    MButton* b = o->getComponent<MButton>();
    if (b) tileTexts_.push_back(text);
    return b;
}

void Parents::InitGui() {
    scenes::wireButton(getButton("BackBtn"), "BackBtn", [] { engine().loadScene("Settings"); });
    scenes::wireButton(getButton("PlayersBtn"), "PlayersBtn", [] { engine().loadScene("Players"); });
    if (MLabel* title = Title ? Title->getComponent<MLabel>() : nullptr)
        title->setText(data::Localization::getText("parents"));
    else
        eng::log::error("Parents: Title needs an MLabel");
    if (eng::TextMesh* t = textOf(languageHeading)) t->text = data::Localization::getText("language");
    if (eng::TextMesh* t = textOf(restHeading)) t->text = data::Localization::getText("rest_timer");
    if (!tile) {
        eng::log::error("Parents: the scene needs a tile");
        return;
    }
    // The device's language first, then each language by its own name, drawn in its own face
    // whatever the current language is.
    langCodes_.push_back("");
    if (MButton* b = makeTile(languageTileName(""), data::Localization::getText("lang_device"), false, 0)) {
        langTiles_.push_back(b);
    }
    for (const data::Language& l : data::languages()) {
        const std::string code(l.code);
        if (MButton* b =
                makeTile(languageTileName(code), std::string(l.label), true, static_cast<int>(l.face))) {
            langTiles_.push_back(b);
            langCodes_.push_back(code);
        }
    }
    for (int m : PlayTime::kChoices)
        if (MButton* b = makeTile(restTileName(m), minutesText(m), false, 0)) restTiles_.push_back(b);
    for (size_t i = 0; i < langTiles_.size(); ++i) {
        const std::string code = langCodes_[i];
        scenes::wireButton(langTiles_[i], langTiles_[i]->name(), [this, code] { chooseLanguage(code); });
    }
    for (size_t i = 0; i < restTiles_.size(); ++i) {
        const int m = PlayTime::kChoices[i];
        scenes::wireButton(restTiles_[i], restTiles_[i]->name(), [this, m] { chooseRest(m); });
    }
    layout();
    distribToLayer();
}

void Parents::OnResize() {
    layout();
}

void Parents::OnBackClick() {
    engine().loadScene("Settings");
}

void Parents::chooseLanguage(const std::string& code) {
    MApplication::instance().chooseLanguage(code);
    // Every text of the screen, headings and the device's tile included, in the new language.
    engine().loadScene("Parents");
}

void Parents::chooseRest(int minutes) {
    MApplication::instance().playTime.setLimitMinutes(minutes);
    showChoices();
}

// The chosen tile of each group is lit.
void Parents::showChoices() {
    const std::string chosen = MApplication::instance().profile.language();
    const bool known = chosen.empty() || data::languageByCode(chosen);
    for (size_t i = 0; i < langTiles_.size(); ++i) {
        const bool on = langCodes_[i] == (known ? chosen : std::string());
        const bool wide = i < wide_.size() && wide_[i];
        langTiles_[i]->setSrc(wide ? (on ? kWideOn : kWideOff) : on ? kTileOn : kTileOff);
    }
    const int minutes = PlayTime::limitMinutes();
    for (size_t i = 0; i < restTiles_.size(); ++i)
        restTiles_[i]->setSrc(PlayTime::kChoices[i] == minutes ? kTileOn : kTileOff);
}

void Parents::layout() {
    const MApplication& app = MApplication::instance();
    const eng::Rect v = app.worldViewArea;
    MButton* backBtn = getButton("BackBtn");
    // Below the back button in the top corner, which is as high as the heading's band.
    const float top = v.yMax() - (backBtn ? backBtn->height() : 1.2f) - 0.3f;
    const float cx = v.x + v.width / 2;
    const bool landscape = app.isLandscape;
    // Landscape: the grid and the reminder's column side by side, the tiles as wide as the
    // screen allows; portrait: three columns across the screen, taller tiles with larger texts,
    // the reminder's two by two under the grid. The device's tile takes the first two cells.
    const int restCols = landscape ? 1 : 2;
    const float gap = landscape ? 0.7f : 0.f, margin = 0.3f;
    const float room = v.width - 2 * margin;
    int langCols = 3;
    if (landscape && room >= 5 * kTileW + 3 * kSpace + gap) langCols = 4;
    const int across = langCols + (landscape ? 1 : 0);
    const float sy = landscape ? 1.f : 1.25f;
    const float tileW =
        std::min(2.3f, (room - gap - static_cast<float>(across - 1 - (landscape ? 1 : 0)) * kSpace) /
                           static_cast<float>(across));
    const float tileH = kTileH * sy, stepX = tileW + kSpace, stepY = tileH + kSpace;
    const int n = static_cast<int>(langTiles_.size());
    const int cells = n + 1;
    const float gridW = static_cast<float>(langCols - 1) * stepX + tileW;
    const float restW = static_cast<float>(restCols - 1) * stepX + tileW;
    float gridX = cx - gridW / 2, restX = cx - restW / 2;
    const float headingH = landscape ? 0.55f : 0.62f;
    const float gridTop = top - headingH;
    const int gridRows = (cells + langCols - 1) / langCols;
    if (landscape) {
        gridX = cx - (gridW + gap + restW) / 2;
        restX = gridX + gridW + gap;
    }
    auto size = [&](MButton& b, float w, float pictureW, const std::string& text) {
        const float k = w / pictureW;
        b.setScaleX(k);
        b.setScaleY(sy);
        b.baseScale = {k, sy};
        b.fitCollider();
        if (eng::TextMesh* t = textOf(&b.gameObject())) {
            // The text keeps its proportions in a stretched tile.
            t->transform().setLocalScale({1 / k, 1 / sy, 1});
            scenes::fitBox(*t, text, kTextSize * sy, w - 0.3f, tileH - 0.08f);
        }
    };
    // A name that would shrink much on one line takes two cells while the grid has cells to spare
    // (in its last row, or in portrait in one row more) and the tile does not have to wrap, else it
    // breaks in two lines.
    int spare = gridRows * langCols - cells + (landscape ? 0 : langCols);
    wide_.assign(static_cast<size_t>(n), false);
    size_t text = 0;
    int cell = 0;
    for (int i = 0; i < n; ++i) {
        MButton& b = *langTiles_[static_cast<size_t>(i)];
        bool wide = langCodes_[static_cast<size_t>(i)].empty();
        if (!wide && spare > 0 && cell % langCols < langCols - 1)
            if (eng::TextMesh* t = textOf(&b.gameObject())) {
                t->transform().setLocalScale({1, 1, 1});
                t->text = tileTexts_[text];
                scenes::fitWidth(*t, kTextSize * sy, tileW - 0.3f);
                if (t->characterSize < 0.85f * kTextSize * sy) wide = true, --spare;
            }
        wide_[static_cast<size_t>(i)] = wide;
        const float w = wide ? tileW + stepX : tileW;
        size(b, w, wide ? kWideW : kTileW, tileTexts_[text++]);
        place(b.gameObject(), gridX + w / 2 + static_cast<float>(cell % langCols) * stepX,
              gridTop - tileH / 2 - static_cast<float>(cell / langCols) * stepY);
        cell += wide ? 2 : 1;
    }
    const float restTop =
        landscape ? gridTop
                  : gridTop - static_cast<float>((cell + langCols - 1) / langCols) * stepY - 0.2f - headingH;
    for (int i = 0; i < static_cast<int>(restTiles_.size()); ++i) {
        MButton& b = *restTiles_[static_cast<size_t>(i)];
        size(b, tileW, kTileW, tileTexts_[text++]);
        place(b.gameObject(), restX + tileW / 2 + static_cast<float>(i % restCols) * stepX,
              restTop - tileH / 2 - static_cast<float>(i / restCols) * stepY);
    }
    if (languageHeading) place(*languageHeading, gridX + gridW / 2, gridTop + headingH / 2);
    if (restHeading) place(*restHeading, restX + restW / 2, restTop + headingH / 2);
    // Headings as wide as their group (the reminder's column may use the gap beside it).
    if (eng::TextMesh* t = textOf(languageHeading)) scenes::fitWidth(*t, kHeadingSize * sy, gridW);
    if (eng::TextMesh* t = textOf(restHeading)) scenes::fitWidth(*t, kHeadingSize * sy, restW + gap);
    if (MLabel* title = Title ? Title->getComponent<MLabel>() : nullptr)
        if (eng::TextMesh* t = title->textMesh())
            scenes::fitWidth(*t, 0.7f, v.width - 2 * ((backBtn ? backBtn->width() : 0.f) + 0.4f));
    // The pictures follow the tiles' widths.
    showChoices();
}
