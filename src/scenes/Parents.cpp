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

constexpr const char* kTileOff = "img/ui/tile";
constexpr const char* kTileOn = "img/ui/tile_on";
// A tile much wider than high (one over two cells, or a wide column) is drawn from the wide
// picture, so that its rounded ends keep their shape.
constexpr const char* kWideOff = "img/ui/tile_wide";
constexpr const char* kWideOn = "img/ui/tile_wide_on";
// Pictures of the tiles at scale 1, the space between two tiles (world units) and the text's
// size in a tile of scale 1.
constexpr float kTileW = 1.8f, kTileH = 0.84f, kWideW = 3.72f, kSpace = 0.12f;
constexpr float kTextSize = 0.34f, kHeadingSize = 0.4f;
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

MButton& Parents::tileAt(size_t i) const {
    if (i < langTiles_.size()) return *langTiles_[i];
    i -= langTiles_.size();
    if (i < restTiles_.size()) return *restTiles_[i];
    return i == restTiles_.size() ? *motionTile_ : *handTile_;
}

// The chosen tile of each group is lit, and each switch while it is on.
void Parents::showChoices() {
    const std::string chosen = MApplication::instance().profile.language();
    const bool known = chosen.empty() || data::languageByCode(chosen);
    auto show = [this](MButton& b, size_t i, bool on) {
        const bool wide = i < widePicture_.size() && widePicture_[i];
        b.setSrc(wide ? (on ? kWideOn : kWideOff) : on ? kTileOn : kTileOff);
    };
    for (size_t i = 0; i < langTiles_.size(); ++i)
        show(*langTiles_[i], i, langCodes_[i] == (known ? chosen : std::string()));
    const int minutes = PlayTime::limitMinutes();
    for (size_t i = 0; i < restTiles_.size(); ++i)
        show(*restTiles_[i], langTiles_.size() + i, PlayTime::kChoices[i] == minutes);
    if (motionTile_) show(*motionTile_, langTiles_.size() + restTiles_.size(), !eng::motion::decorative());
    if (handTile_)
        show(*handTile_, langTiles_.size() + restTiles_.size() + 1,
             MApplication::instance().profile.leftHanded());
}

namespace {

// One arrangement of the corner: the languages' columns, the tiles' width and their height's
// scale, and which language tiles take two cells.
struct Arrangement {
    int cols = 3;
    float tileW = kTileW, sy = 1;
    bool pairedSwitches = false; // the portrait's two switches side by side in one row
    std::vector<bool> wide;
    float smallest = 0;     // the smallest text of a tile in it (world units)
    float smallestName = 0; // the smallest of a language's name, and which tile has it
    int smallestAt = -1;
};

} // namespace

void Parents::layout() {
    const MApplication& app = MApplication::instance();
    const eng::Rect v = app.worldViewArea;
    MButton* backBtn = getButton("BackBtn");
    // Below the back button in the top corner, which is as high as the heading's band; above the
    // strip along the bottom edge where a palm rests.
    const float top = v.yMax() - (backBtn ? backBtn->height() : 1.2f) - 0.3f;
    const float palm = 0.04f * v.height + 0.1f, noteH = storageNote_ ? (app.isLandscape ? 0.5f : 0.9f) : 0.f;
    const float bottom = v.y + palm + noteH;
    const float cx = v.x + v.width / 2;
    const bool landscape = app.isLandscape;
    // The notes take the strip under the tiles, where a palm may rest: nothing there is tapped.
    layoutFooter(v.y + 0.005f * v.height, 0.035f * v.height);
    // Landscape: the grid and the reminder's column side by side; portrait: the reminder's two
    // by two under the grid. Of the arrangements over two to five columns, the one whose
    // smallest text is largest, the tiles as tall as the height allows.
    // The switches are under the reminder's: in landscape each a row a little apart; in portrait,
    // where the groups come nearer to make room for them, each a row as wide as both columns, or
    // the two side by side in one row when that leaves the smallest text larger.
    const int restCols = landscape ? 1 : 2;
    const int switches = (motionTile_ ? 1 : 0) + (handTile_ ? 1 : 0);
    bool pairedSwitches = false;
    int restRows = 0;
    auto pairSwitches = [&](bool paired) {
        pairedSwitches = paired && !landscape && switches == 2;
        restRows = landscape ? 4 + switches : 2 + (pairedSwitches ? 1 : switches);
    };
    pairSwitches(false);
    const float motionGap = motionTile_ && landscape ? 0.2f : 0.f;
    const float groupGap = landscape || !motionTile_ ? 0.2f : 0.f;
    const float gap = landscape ? 0.7f : 0.f, margin = 0.3f;
    const float room = v.width - 2 * margin;
    // In portrait the reminder's two columns may be wider than the languages' (up to half as
    // wide again), for the two switches' words side by side.
    auto restWidth = [&](float tileW) {
        return landscape ? tileW : std::max(tileW, std::min(1.5f * tileW, (room - kSpace) / 2));
    };
    const int n = static_cast<int>(langTiles_.size());
    const float maxSy = landscape ? 1.f : 1.6f;
    // Portrait screens are seen from nearer: their texts take more of the tiles' height.
    const float textSize = landscape ? kTextSize : 0.4f;
    auto headingH = [](float sy) { return 0.45f * sy + 0.12f; };
    auto textIn = [&](MButton& b, float w, float sy, const std::string& text) -> eng::TextMesh* {
        eng::TextMesh* t = textOf(&b.gameObject());
        if (!t) return nullptr;
        const float h = scenes::kPillH * sy;
        scenes::fitPill(*t, text, textSize * sy, w, h, scenes::widePill(w, h) ? kWideW : kTileW);
        return t;
    };
    // The cells a grid of `cols` takes with these wide tiles: a wide tile never starts in the
    // last column (it begins the next row).
    auto cellsOf = [&](int cols, const std::vector<bool>& wide, std::vector<int>* at) {
        int cell = 0;
        for (int i = 0; i < n; ++i) {
            const bool w = wide[static_cast<size_t>(i)] && cols > 1;
            if (w && cell % cols == cols - 1) ++cell;
            if (at) at->push_back(cell);
            cell += w ? 2 : 1;
        }
        return cell;
    };
    auto syFor = [&](int rows) {
        // Rows of tiles (0.84 sy high, 0.12 apart) under their headings.
        const float avail = top - bottom;
        const int headings = landscape ? 1 : 2;
        const int r = landscape ? std::max(rows, restRows) : rows + restRows;
        const float fixed = static_cast<float>(r - 1) * kSpace + static_cast<float>(headings) * 0.12f +
                            (landscape ? 0.f : groupGap) + motionGap;
        return std::min(maxSy, (avail - fixed) /
                                   (static_cast<float>(r) * kTileH + static_cast<float>(headings) * 0.45f));
    };
    // The arrangement's tiles' height from its rows, and its smallest text: which language tile
    // has it (-1 for a reminder's).
    auto evaluate = [&](Arrangement& a) {
        a.sy = syFor((cellsOf(a.cols, a.wide, nullptr) + a.cols - 1) / a.cols);
        a.smallest = -1;
        if (a.sy < 0.7f) return;
        a.smallest = a.smallestName = textSize * a.sy;
        a.smallestAt = -1;
        for (size_t i = 0; i < tileTexts_.size(); ++i) {
            MButton& b = tileAt(i);
            float w = i < langTiles_.size() ? a.tileW : restWidth(a.tileW);
            if (i < a.wide.size() && a.wide[i]) w = 2 * a.tileW + kSpace;
            if ((&b == motionTile_ || &b == handTile_) && !landscape && !pairedSwitches)
                w = 2 * restWidth(a.tileW) + kSpace;
            if (eng::TextMesh* t = textIn(b, w, a.sy, tileTexts_[i])) {
                a.smallest = std::min(a.smallest, t->characterSize);
                if (i < langTiles_.size() && t->characterSize < a.smallestName) {
                    a.smallestName = t->characterSize;
                    a.smallestAt = static_cast<int>(i);
                }
            }
        }
    };
    Arrangement best;
    best.smallest = -1;
    for (int arrangement = 0; arrangement < 8; ++arrangement) {
        const int cols = 2 + arrangement / 2;
        pairSwitches(arrangement % 2 == 1);
        if (arrangement % 2 == 1 && !pairedSwitches) continue;
        Arrangement a;
        a.cols = cols;
        a.pairedSwitches = pairedSwitches;
        const int across = cols + (landscape ? restCols : 0);
        a.tileW = std::min(landscape ? 2.3f : 3.4f,
                           (room - gap - static_cast<float>(across - 1 - (landscape ? 1 : 0)) * kSpace) /
                               static_cast<float>(across));
        if (a.tileW < 0.8f * kTileW) continue;
        // The device's tile takes two cells; so does each name with the smallest text while that
        // leaves the smallest text larger (the grid may take a row more for it).
        a.wide.assign(static_cast<size_t>(n), false);
        for (int i = 0; i < n; ++i)
            a.wide[static_cast<size_t>(i)] = langCodes_[static_cast<size_t>(i)].empty();
        evaluate(a);
        while (a.smallest > 0 && a.smallestAt >= 0 && !a.wide[static_cast<size_t>(a.smallestAt)]) {
            Arrangement wider = a;
            wider.wide[static_cast<size_t>(a.smallestAt)] = true;
            evaluate(wider);
            if (wider.smallest < a.smallest || wider.smallestName <= a.smallestName * 1.02f) break;
            a = wider;
        }
        if (a.smallest > best.smallest * 1.02f) best = a;
    }
    if (best.smallest < 0) return;
    pairSwitches(best.pairedSwitches);
    const int langCols = best.cols;
    const float sy = best.sy, tileW = best.tileW;
    const float tileH = kTileH * sy, stepX = tileW + kSpace, stepY = tileH + kSpace;
    std::vector<int> at;
    const int cells = cellsOf(langCols, best.wide, &at);
    const int gridRows = (cells + langCols - 1) / langCols;
    const float gridW = static_cast<float>(langCols - 1) * stepX + tileW;
    const float restTileW = restWidth(tileW), restStep = restTileW + kSpace;
    const float restW = static_cast<float>(restCols - 1) * restStep + restTileW;
    float gridX = cx - gridW / 2, restX = cx - restW / 2;
    const float hh = headingH(sy);
    // What is left of the height stays above and below in equal parts, at most half a tile's
    // height above.
    const int rows = landscape ? std::max(gridRows, restRows) : gridRows + restRows;
    const float used = static_cast<float>(rows) * stepY - kSpace + hh * (landscape ? 1.f : 2.f) +
                       (landscape ? 0.f : groupGap) + (gridRows >= restRows ? 0.f : motionGap);
    const float gridTop = top - hh - std::clamp((top - bottom - used) / 2, 0.f, tileH / 2);
    if (landscape) {
        gridX = cx - (gridW + gap + restW) / 2;
        restX = gridX + gridW + gap;
    }
    // Tile `i` in the order of tileTexts_.
    auto size = [&](MButton& b, float w, size_t i) {
        const bool widePicture = scenes::widePill(w, tileH);
        widePicture_[i] = widePicture;
        const float k = w / (widePicture ? kWideW : kTileW);
        b.setScaleX(k);
        b.setScaleY(sy);
        b.baseScale = {k, sy};
        b.fitCollider();
        // The text keeps its proportions in a stretched tile.
        if (eng::TextMesh* t = textOf(&b.gameObject())) t->transform().setLocalScale({1 / k, 1 / sy, 1});
        textIn(b, w, sy, tileTexts_[i]);
    };
    widePicture_.assign(tileTexts_.size(), false);
    size_t text = 0;
    for (int i = 0; i < n; ++i) {
        MButton& b = *langTiles_[static_cast<size_t>(i)];
        const bool wide = best.wide[static_cast<size_t>(i)] && langCols > 1;
        const float w = wide ? tileW + stepX : tileW;
        const int cell = at[static_cast<size_t>(i)];
        size(b, w, text++);
        const eng::Vec2 p =
            scenes::gridCell(cell, langCols, {gridX + w / 2, gridTop - tileH / 2}, {stepX, stepY});
        place(b.gameObject(), p.x, p.y);
    }
    const float restTop =
        landscape ? gridTop : gridTop - static_cast<float>(gridRows) * stepY - groupGap - hh;
    for (int i = 0; i < static_cast<int>(restTiles_.size()); ++i) {
        MButton& b = *restTiles_[static_cast<size_t>(i)];
        size(b, restTileW, text++);
        const eng::Vec2 p =
            scenes::gridCell(i, restCols, {restX + restTileW / 2, restTop - tileH / 2}, {restStep, stepY});
        place(b.gameObject(), p.x, p.y);
    }
    // Landscape: the last rows of the column; portrait: the cells after the reminder's, a row's
    // two for a switch that is not paired.
    int cell = 4;
    for (MButton* b : {motionTile_, handTile_}) {
        if (!b) continue;
        const bool oneCell = landscape || pairedSwitches;
        const float w = oneCell ? restTileW : restTileW + restStep;
        size(*b, w, text++);
        const eng::Vec2 p =
            scenes::gridCell(cell, restCols, {restX + w / 2, restTop - tileH / 2}, {restStep, stepY});
        place(b->gameObject(), p.x, p.y - motionGap);
        cell += oneCell ? 1 : restCols;
    }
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
    if (restHeading) place(*restHeading, restX + restW / 2, restTop + hh / 2);
    // Each heading no wider than the pills it stands over (a picture's sides are blank: 0.06 at
    // scale 1, stretched with the narrow picture).
    const float blank = 0.06f * std::max(tileW / kTileW, (tileW + stepX) / kWideW) + 0.04f;
    if (eng::TextMesh* t = textOf(languageHeading))
        scenes::fitWidth(*t, kHeadingSize * sy, gridW - 2 * blank);
    if (eng::TextMesh* t = textOf(restHeading)) scenes::fitWidth(*t, kHeadingSize * sy, restW - 2 * blank);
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
