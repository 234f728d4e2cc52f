#include "scenes/Parents.h"

#include "core/MApplication.h"
#include "data/Localization.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Prefs.h"
#include "platform/scene/Motion.h"
#include "platform/scene/Renderers.h"
#include "scenes/Grid.h"
#include "scenes/SceneButtons.h"
#include "scenes/TextFit.h"
#include "ui/MButton.h"
#include "ui/MLabel.h"

#include <algorithm>

using eng::engine;

namespace {

// Pictures of the tiles at scale 1, the space between two tiles (world units) and the text's
// size in a tile of scale 1.
constexpr float kTileW = 1.8f, kTileH = 0.84f, kSpace = 0.12f;
constexpr float kTextSize = 0.34f, kHeadingSize = 0.4f;
// The least a tile's text may be, in parts of the screen's height (read from across a table).
constexpr float kLeastText = 0.029f;
// The privacy note's and the version's sizes (the note breaks in two lines where it must).
constexpr float kNoteSize = 0.26f, kVersionSize = 0.2f;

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
    // What the game keeps and sends, and its version: texts in the headings' style.
    if (languageHeading) {
        privacyNote_ = engine().instantiate(*languageHeading);
        versionText_ = engine().instantiate(*languageHeading);
        if (privacyNote_) privacyNote_->setName("PrivacyNote");
        if (versionText_) versionText_->setName("Version");
        if (eng::TextMesh* t = textOf(versionText_)) t->text = GAME_VERSION;
    }
    if (restHeading && !engine().prefs().kept()) {
        storageNote_ = engine().instantiate(*restHeading);
        storageNote_->setName("StorageNote");
        if (eng::TextMesh* t = textOf(storageNote_))
            t->text = data::Localization::getText("progress_not_kept");
    }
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
    motionTile_ = makeTile(kMotionTile, data::Localization::getText("less_motion"), false, 0);
    if (motionTile_) scenes::wireButton(motionTile_, kMotionTile, [this] { toggleMotion(); });
    if (motionTile_) handTile_ = makeTile(kHandTile, data::Localization::getText("left_hand"), false, 0);
    if (handTile_) scenes::wireButton(handTile_, kHandTile, [this] { toggleHand(); });
    if (handTile_)
        biggerTile_ = makeTile(kBiggerTile, data::Localization::getText("bigger_targets"), false, 0);
    if (biggerTile_) scenes::wireButton(biggerTile_, kBiggerTile, [this] { toggleBigger(); });
    for (MButton* b : {motionTile_, handTile_, biggerTile_})
        if (b) switches_.push_back(b);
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

void Parents::toggleMotion() {
    BaseProfile& profile = MApplication::instance().profile;
    profile.setLessMotion(!profile.lessMotion());
    eng::motion::setDecorative(!profile.lessMotion());
    showChoices();
}

void Parents::toggleHand() {
    BaseProfile& profile = MApplication::instance().profile;
    profile.setLeftHanded(!profile.leftHanded());
    showChoices();
}

void Parents::toggleBigger() {
    BaseProfile& profile = MApplication::instance().profile;
    profile.setBiggerTargets(!profile.biggerTargets());
    // The corner's own buttons grow or shrink back as it starts.
    engine().loadScene("Parents");
}

MButton& Parents::tileAt(size_t i) const {
    if (i < langTiles_.size()) return *langTiles_[i];
    i -= langTiles_.size();
    if (i < restTiles_.size()) return *restTiles_[i];
    return *switches_.at(i - restTiles_.size());
}

// The chosen tile of each group is lit, and each switch while it is on.
void Parents::showChoices() {
    const std::string chosen = MApplication::instance().profile.language();
    const bool known = chosen.empty() || data::languageByCode(chosen);
    auto show = [this](MButton& b, size_t i, bool on) {
        const scenes::PillPicture& p = scenes::kPillPictures[i < pictures_.size() ? pictures_[i] : 0];
        b.setSrc(on ? p.on : p.off);
    };
    for (size_t i = 0; i < langTiles_.size(); ++i)
        show(*langTiles_[i], i, langCodes_[i] == (known ? chosen : std::string()));
    const int minutes = PlayTime::limitMinutes();
    for (size_t i = 0; i < restTiles_.size(); ++i)
        show(*restTiles_[i], langTiles_.size() + i, PlayTime::kChoices[i] == minutes);
    const BaseProfile& profile = MApplication::instance().profile;
    for (size_t i = 0; i < switches_.size(); ++i) {
        MButton* b = switches_[i];
        const bool on = b == motionTile_ ? !eng::motion::decorative()
                        : b == handTile_ ? profile.leftHanded()
                                         : profile.biggerTargets();
        show(*b, langTiles_.size() + restTiles_.size() + i, on);
    }
}

void Parents::layout() {
    const MApplication& app = MApplication::instance();
    const eng::Rect v = app.worldViewArea;
    MButton* backBtn = getButton("BackBtn");
    // Below the back button in the top corner, which is as high as the heading's band; above the
    // strip along the bottom edge where a palm rests.
    const bool landscape = app.isLandscape;
    // (In portrait, whose rows need the height, just under the button where it is aligned.)
    if (backBtn) backBtn->OnResize();
    const float top = !landscape && backBtn ? backBtn->y() - backBtn->height() / 2 - 0.08f
                                            : v.yMax() - (backBtn ? backBtn->height() : 1.2f) - 0.3f;
    const float cx = v.x + v.width / 2;
    const float palm = 0.04f * v.height + (landscape ? 0.1f : 0.05f);
    const float noteH = storageNote_ ? (landscape ? 0.5f : 0.9f) : 0.f;
    const float bottom = v.y + palm + noteH;
    // The notes take the strip under the tiles, where a palm may rest: nothing there is tapped.
    layoutFooter(v.y + 0.005f * v.height, 0.035f * v.height);
    // Every language's pill is one cell of an even grid, the same grid in every language: its
    // columns follow from the screen's shape and the languages' own names (each drawn in its own
    // face, the same whatever the current language), with room for kLanguageRoom of them.
    // Landscape: the grid, then the reminder's column and the switches' column beside it;
    // portrait: the reminder's choices two by two under the grid, a row of the switches under them.
    const int n = static_cast<int>(langTiles_.size());
    const int switches = static_cast<int>(switches_.size());
    // Portrait: two to a row, as wide as the languages' two columns.
    const int sideRows = landscape ? std::max(4, switches) : 2 + (switches + 1) / 2;
    // Portrait screens are tall for their width: their rows stand nearer together.
    const float spaceY = landscape ? kSpace : 0.f;
    const float gap = landscape ? 0.5f : 0.f, margin = landscape ? 0.3f : 0.15f,
                groupGap = landscape ? 0.2f : 0.f;
    const float room = v.width - 2 * margin;
    const float maxSy = landscape ? 1.f : 1.6f;
    // Portrait screens are seen from nearer: their texts take more of the tiles' height.
    const float textSize = landscape ? kTextSize : 0.4f;
    auto headingH = [](float sy) { return 0.45f * sy + 0.12f; };
    // A heading over each group in landscape; in portrait, whose height the rows need, only over
    // the reminder's (the languages' names and the device's tile say what they are).
    if (eng::TextMesh* t = textOf(languageHeading))
        t->text = landscape ? data::Localization::getText("language") : std::string();
    auto pictureOf = [](float w, float h) { return scenes::kPillPictures[scenes::pillPicture(w, h)].width; };
    auto textIn = [&](MButton& b, float w, float sy, const std::string& text) -> eng::TextMesh* {
        eng::TextMesh* t = textOf(&b.gameObject());
        if (!t) return nullptr;
        const float h = scenes::kPillH * sy;
        scenes::fitPill(*t, text, textSize * sy, w, h, pictureOf(w, h));
        return t;
    };
    auto rowsOf = [](int count, int cols) { return (count + cols - 1) / cols; };
    // The tiles' height scale for `langRows` rows of the grid: rows of tiles (0.84 sy high, 0.12
    // apart) under their headings.
    auto syFor = [&](int langRows) {
        const int r = landscape ? std::max(langRows, sideRows) : langRows + sideRows;
        const int headings = 1;
        const float fixed = static_cast<float>(r - 1) * spaceY + static_cast<float>(headings) * 0.12f +
                            (landscape ? 0.f : groupGap);
        return std::min(maxSy, (top - bottom - fixed) /
                                   (static_cast<float>(r) * kTileH + static_cast<float>(headings) * 0.45f));
    };
    // The cells a grid of `cols` takes: the device's tile (the default, first) takes two, and so
    // does a name too long to read in one (at 70 % of the design size and kLeastText); a tile of two
    // never starts in the last column. With room for kLanguageRoom tiles: the missing ones as
    // one cell each.
    auto cellsOf = [&](int cols, const std::vector<bool>& wide, std::vector<int>* at) {
        int cell = 0;
        for (int i = 0; i < n; ++i) {
            const bool w = wide[static_cast<size_t>(i)] && cols > 1;
            if (w && cell % cols == cols - 1) ++cell;
            if (at) at->push_back(cell);
            cell += w ? 2 : 1;
        }
        return cell + std::max(0, kLanguageRoom - n);
    };
    int langCols = 0;
    float tileW = 0, sy = 0, best = -1;
    std::vector<bool> wide;
    for (int cols = 2; cols <= 5; ++cols) {
        const int across = cols + (landscape ? 2 : 0);
        const float w =
            std::min(landscape ? 2.3f : 3.4f,
                     (room - gap - static_cast<float>(across - 1) * kSpace) / static_cast<float>(across));
        if (w < 0.8f * kTileW) continue;
        // Which names take two cells, and the smallest name's text then: the device's tile,
        // whose words change with the language, does not choose, so the grid is the same in
        // every language.
        // Where that leaves the tiles too low, only the names below 70 % of the design size.
        std::vector<bool> two;
        float s = 0;
        for (const float least : {kLeastText * v.height, 0.f}) {
            two.assign(static_cast<size_t>(n), false);
            s = syFor(rowsOf(cellsOf(cols, two, nullptr), cols));
            for (int pass = 0; pass < 2; ++pass) {
                for (int i = 0; i < n; ++i) {
                    const size_t k = static_cast<size_t>(i);
                    eng::TextMesh* t =
                        langCodes_[k].empty() ? nullptr : textIn(*langTiles_[k], w, s, tileTexts_[k]);
                    // Only a name its cell makes smaller than the design size.
                    const float size = t ? t->characterSize : textSize * s;
                    two[k] = langCodes_[k].empty() ||
                             (size < 0.99f * textSize * s && size < std::max(0.7f * textSize * s, least));
                }
                s = syFor(rowsOf(cellsOf(cols, two, nullptr), cols));
            }
            if (s >= 0.7f) break;
        }
        if (s < 0.7f) continue;
        float smallest = textSize * s;
        for (int i = 0; i < n; ++i) {
            const size_t k = static_cast<size_t>(i);
            if (langCodes_[k].empty()) continue;
            if (eng::TextMesh* t = textIn(*langTiles_[k], two[k] ? 2 * w + kSpace : w, s, tileTexts_[k]))
                smallest = std::min(smallest, t->characterSize);
        }
        if (smallest > best * 1.02f) best = smallest, langCols = cols, tileW = w, sy = s, wide = two;
    }
    if (langCols == 0) return;
    std::vector<int> cellAt;
    const int gridRows = rowsOf(cellsOf(langCols, wide, &cellAt), langCols);
    const int switchesPerRow = landscape ? 1 : 2;
    const float tileH = kTileH * sy, stepX = tileW + kSpace, stepY = tileH + spaceY;
    const float gridW = static_cast<float>(langCols - 1) * stepX + tileW;
    // The reminder's and the switches' pills: as the languages' in landscape; in portrait their
    // rows as wide as the grid.
    auto across = [&](int count) {
        return (gridW - static_cast<float>(std::max(count, 1) - 1) * kSpace) /
               static_cast<float>(std::max(count, 1));
    };
    const float restTileW = landscape ? tileW : across(2);
    const float switchW = landscape ? tileW : across(switchesPerRow);
    const float sideBlockW = landscape ? 2 * tileW + kSpace : gridW;
    const float hh = headingH(sy);
    // What is left of the height stays above and below in equal parts, at most half a tile's
    // height above.
    const int rows = landscape ? std::max(gridRows, sideRows) : gridRows + sideRows;
    const float used = static_cast<float>(rows) * stepY - spaceY + hh + (landscape ? 0.f : groupGap);
    const float gridTop =
        top - (landscape ? hh : 0.f) - std::clamp((top - bottom - used) / 2, 0.f, tileH / 2);
    const float gridX = landscape ? cx - (gridW + gap + sideBlockW) / 2 : cx - gridW / 2;
    const float sideX = landscape ? gridX + gridW + gap : gridX;
    const float restTop =
        landscape ? gridTop : gridTop - static_cast<float>(gridRows) * stepY - groupGap - hh;
    // Tile `i` in the order of tileTexts_, w wide, its middle at (x, y).
    auto put = [&](MButton& b, float w, size_t i, eng::Vec2 at) {
        pictures_[i] = scenes::pillPicture(w, tileH);
        const float k = w / scenes::kPillPictures[pictures_[i]].width;
        b.setScaleX(k);
        b.setScaleY(sy);
        b.baseScale = {k, sy};
        b.fitCollider();
        // The text keeps its proportions in a stretched tile.
        if (eng::TextMesh* t = textOf(&b.gameObject())) t->transform().setLocalScale({1 / k, 1 / sy, 1});
        textIn(b, w, sy, tileTexts_[i]);
        place(b.gameObject(), at.x, at.y);
    };
    pictures_.assign(tileTexts_.size(), 0);
    size_t text = 0;
    for (int i = 0; i < n; ++i) {
        const size_t k = static_cast<size_t>(i);
        const float w = wide[k] && langCols > 1 ? tileW + stepX : tileW;
        put(*langTiles_[k], w, text++,
            scenes::gridCell(cellAt[k], langCols, {gridX + w / 2, gridTop - tileH / 2}, {stepX, stepY}));
    }
    // Landscape: the reminder's column, the switches' beside it; portrait: the reminder's two by
    // two, the switches' row under them.
    for (size_t i = 0; i < restTiles_.size(); ++i) {
        const float at = static_cast<float>(i);
        put(*restTiles_[i], restTileW, text++,
            landscape ? eng::Vec2{sideX + restTileW / 2, restTop - tileH / 2 - stepY * at}
                      : scenes::gridCell(static_cast<int>(i), 2, {sideX + restTileW / 2, restTop - tileH / 2},
                                         {restTileW + kSpace, stepY}));
    }
    for (size_t k = 0; k < switches_.size(); ++k) {
        const int at = static_cast<int>(k);
        eng::Vec2 p = landscape ? eng::Vec2{sideX + tileW + kSpace + switchW / 2,
                                            restTop - tileH / 2 - stepY * static_cast<float>(at)}
                                : scenes::gridCell(at, switchesPerRow,
                                                   {sideX + switchW / 2, restTop - tileH / 2 - 2 * stepY},
                                                   {switchW + kSpace, stepY});
        if (!landscape && at % switchesPerRow == 0 && at + 1 == switches) p.x = sideX + sideBlockW / 2;
        put(*switches_[k], switchW, text++, p);
    }
    const float restW = landscape ? restTileW : sideBlockW;
    if (storageNote_) {
        place(*storageNote_, cx, v.y + palm + noteH / 2);
        if (eng::TextMesh* t = textOf(storageNote_)) {
            // On a narrow screen the note's two halves (what, then why) take a line each.
            std::string note = data::Localization::getText("progress_not_kept");
            if (!landscape)
                for (std::string_view cut : {": ", "\xef\xbc\x9a", "\xe3\x80\x82", ". "})
                    if (size_t cutAt = note.find(cut);
                        cutAt != std::string::npos && cutAt + cut.size() < note.size()) {
                        note.insert(cutAt + cut.size(), "\n");
                        break;
                    }
            t->text = note;
            scenes::fitWidth(*t, 0.3f, v.width - 2 * margin);
        }
    }
    if (languageHeading) place(*languageHeading, gridX + gridW / 2, gridTop + hh / 2);
    if (restHeading) place(*restHeading, sideX + restW / 2, restTop + hh / 2);
    // Each heading no wider than the pills it stands over (a picture's sides are blank: 0.06 at
    // scale 1, stretched with the picture).
    auto blank = [&](float w) { return 0.06f * w / pictureOf(w, tileH) + 0.04f; };
    if (eng::TextMesh* t = textOf(languageHeading))
        scenes::fitWidth(*t, kHeadingSize * sy, gridW - 2 * blank(tileW));
    if (eng::TextMesh* t = textOf(restHeading))
        scenes::fitWidth(*t, kHeadingSize * sy, restW - 2 * blank(restTileW));
    if (MLabel* title = Title ? Title->getComponent<MLabel>() : nullptr)
        if (eng::TextMesh* t = title->textMesh())
            scenes::fitWidth(*t, 0.7f, v.width - 2 * ((backBtn ? backBtn->width() : 0.f) + 0.4f));
    // The pictures follow the tiles' widths.
    showChoices();
}

// The version small in the bottom corner, the privacy note beside it in the rest of the band.
void Parents::layoutFooter(float y, float h) {
    const eng::Rect v = MApplication::instance().worldViewArea;
    const float side = 0.03f * v.width, gap = 0.3f;
    float right = v.xMax() - side;
    if (eng::TextMesh* t = textOf(versionText_)) {
        scenes::fitWidth(*t, kVersionSize, v.width / 4);
        const float w = t->bounds().size().x;
        place(*versionText_, right - w / 2, y + h / 2);
        right -= w + gap;
    }
    if (eng::TextMesh* t = textOf(privacyNote_)) {
        const float left = v.x + side;
        scenes::fitBox(*t, data::Localization::getText("privacy_note"), kNoteSize, right - left, h);
        place(*privacyNote_, (left + right) / 2, y + h / 2);
    }
}
