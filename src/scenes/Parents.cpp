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
// A tile at scale 1 and the steps between tile centres (world units).
constexpr float kTileW = 1.8f, kTileH = 0.84f, kStepX = 1.92f, kStepY = 0.94f;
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
        scenes::fitWidth(*t, kTextSize, kTileW - 0.3f);
    }
    o->setActive(true);
    return o->getComponent<MButton>();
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
    if (MButton* b = makeTile(languageTileName(""), data::Localization::getText("lang_device"), false, 0))
        langTiles_.push_back(b);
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
    showChoices();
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
    for (size_t i = 0; i < langTiles_.size(); ++i)
        langTiles_[i]->setSrc(langCodes_[i] == (known ? chosen : std::string()) ? kTileOn : kTileOff);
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
    // Landscape: the grid and the reminder's column side by side, the grid as wide as the
    // screen allows; portrait: three columns, the reminder's two by two under it.
    const int restCols = landscape ? 1 : 2;
    const float gap = 0.7f;
    int langCols = 3;
    if (landscape && v.width >= 4 * kStepX + gap + kTileW + 1.2f) langCols = 4;
    const int n = static_cast<int>(langTiles_.size());
    const float gridW = static_cast<float>(langCols - 1) * kStepX + kTileW;
    const float restW = static_cast<float>(restCols - 1) * kStepX + kTileW;
    float gridX = cx - gridW / 2, restX = cx - restW / 2;
    const float headingH = 0.55f;
    const float gridTop = top - headingH;
    const int gridRows = (n + langCols - 1) / langCols;
    float restTop = gridTop;
    if (landscape) {
        gridX = cx - (gridW + gap + restW) / 2;
        restX = gridX + gridW + gap;
    } else {
        restTop = gridTop - static_cast<float>(gridRows) * kStepY - 0.3f - headingH;
    }
    for (int i = 0; i < n; ++i)
        place(langTiles_[static_cast<size_t>(i)]->gameObject(),
              gridX + kTileW / 2 + static_cast<float>(i % langCols) * kStepX,
              gridTop - kTileH / 2 - static_cast<float>(i / langCols) * kStepY);
    for (int i = 0; i < static_cast<int>(restTiles_.size()); ++i)
        place(restTiles_[static_cast<size_t>(i)]->gameObject(),
              restX + kTileW / 2 + static_cast<float>(i % restCols) * kStepX,
              restTop - kTileH / 2 - static_cast<float>(i / restCols) * kStepY);
    if (languageHeading) place(*languageHeading, gridX + gridW / 2, gridTop + headingH / 2);
    if (restHeading) place(*restHeading, restX + restW / 2, restTop + headingH / 2);
    // Headings as wide as their group (the reminder's column may use the gap beside it).
    if (eng::TextMesh* t = textOf(languageHeading)) scenes::fitWidth(*t, kHeadingSize, gridW);
    if (eng::TextMesh* t = textOf(restHeading)) scenes::fitWidth(*t, kHeadingSize, restW + gap);
    if (MLabel* title = Title ? Title->getComponent<MLabel>() : nullptr)
        if (eng::TextMesh* t = title->textMesh())
            scenes::fitWidth(*t, 0.7f, v.width - 2 * ((backBtn ? backBtn->width() : 0.f) + 0.4f));
}
