#include "game/Game.h"

#include "audio/MMusic.h"
#include "audio/MSound.h"
#include "core/MApplication.h"
#include "data/Localization.h"
#include "game/DamagePlan.h"
#include "game/Healing.h"
#include "game/HintCue.h"
#include "game/LevelSchedule.h"
#include "game/OrientationLayout.h"
#include "game/Responses.h"
#include "game/StickerReward.h"
#include "input/MoveCam.h"
#include "platform/core/Camera.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/scene/Overlay.h"
#include "platform/scene/Physics.h"
#include "platform/scene/Renderers.h"
#include "platform/scene/Tweens.h"
#include "scenes/MFinish.h"
#include "scenes/MFinishLvl.h"
#include "scenes/MPopup.h"
#include "scenes/SceneButtons.h"
#include "ui/MButton.h"
#include "ui/MUIComponent.h"

#include <algorithm>
#include <array>

using eng::engine;
using eng::GameObject;
using eng::Vec3;

namespace {

constexpr Vec3 kAwayPosition{0, 15, 0};

// The second character is dressed while she is still switched off, so the lookup includes
// inactive objects.
GameObject* findAny(const std::string& name) {
    if (GameObject* o = engine().find(name)) return o;
    for (GameObject* o : engine().allObjects())
        if (!o->isDestroyed() && o->name() == name) return o;
    return nullptr;
}

// The current player's key of a progress value (current level, restyling).
std::string progressKey(const char* name) {
    return MApplication::instance().profile.key(name);
}

} // namespace

std::string Game::dayText(const std::string& pattern, int day) {
    const std::string n = std::to_string(day);
    const size_t at = pattern.find("{n}");
    // A table without the place (an older one) gets the number after its word.
    if (at == std::string::npos) return pattern.empty() ? n : pattern + " " + n;
    return pattern.substr(0, at) + n + pattern.substr(at + 3);
}

// ---------------------------------------------------------------- fields and life cycle

void Game::reflect(eng::Reflector& r) {
    MScene::reflect(r);
    r.field("Girl2", Girl2);
    r.field("ThanksDoc", ThanksDoc);
    r.field("ADS", ADS);
    r.ref("LevelTxt", LevelTxt, "UIText");
    r.ref("Ston", Ston, "MSound");
    r.ref("Ston2", Ston2, "MSound");
    r.field("Clips", Clips);
    r.ref("Music", Music, "MButton");
    r.ref("NextBtn", NextBtn, "MButton");
    r.ref("GoNextLevel", GoNextLevel, "MButton");
    r.ref("BackLevel", BackLevel, "MButton");
    r.field("AllDots", AllDots);
    r.field("TypeDamage", TypeDamage);
    r.field("pause", pause);
    r.field("finish", finish);
    r.field("finishLvl", finishLvl);
    r.ref("MCam", MCam, "MoveCam");
    r.field("countHurts", countHurts);
    r.field("MoveMode", MoveMode);
    r.field("Hairs_back", Hairs_back);
    r.field("Hairs_up", Hairs_up);
    r.field("Hairs2_back", Hairs2_back);
    r.field("Hairs2_up", Hairs2_up);
    r.field("Eyes2Types", Eyes2Types);
    r.field("GirlHairUp", GirlHairUp);
    r.field("GirlHairBack", GirlHairBack);
    r.field("Girl2HairUp", Girl2HairUp);
    r.field("Girl2HairBack", Girl2HairBack);
    r.field("Girl2Eyes", Girl2Eyes);
    r.field("btns", btns);
    r.field("stars", stars);
    r.field("stickerWon", stickerWon);
    r.field("GuiRoot", GuiRoot);
}

Game* Game::instance() {
    if (!_instance) _instance = engine().findObjectOfType<Game>();
    return _instance;
}

void Game::Awake() {
    MApplication::instance(); // the texts and the geometry are needed from the set-up on
    _instance = this;
    registerMethod("CanMoveGirl", [this] { CanMoveGirl(); });
    registerMethod("showFinishLvl", [this] { showFinishLvl(); });
    // The next-level button is switched off after its click, so its popup must not be lost when
    // another popup happens to be up at that moment: try again once that one has closed (the
    // delay runs in game time, which stands still while a popup is up).
    registerMethod("nextLevelPopup", [this] {
        if (MPopup::shown())
            Invoke("nextLevelPopup", 0.1f);
        else
            showFinishLvl();
    });
    // Only the game writes indices from 0 up; a negative one (an edited preference file) would
    // draw a random level with no instrument on offer, so it plays the first level instead, and
    // one near the int limit would overflow in the level arithmetic.
    currentLevel = BaseProfile::clampLevelIndex(engine().prefs().getInt(progressKey("CurLvl"), 0));
    eng::log::info("currentLevel: " + std::to_string(currentLevel));
    // The advertisement runs on level indices 6, 9, 12, ...
    if (currentLevel >= 6 && currentLevel % 3 == 0 && ADS) {
        ADS->setActive(true);
        eng::log::info("ADS ACTIVE");
    }
}

void Game::OnDestroy() {
    if (_instance == this) _instance = nullptr;
}

void Game::Start() {
    InitGui();
    eng::Prefs& prefs = engine().prefs();
    const int a = prefs.getInt(progressKey("Hair"), 0), b = prefs.getInt(progressKey("Hair2"), 0),
              c = prefs.getInt(progressKey("Eyes2"), 0);
    IndexHair = a;
    IndexHair2 = b;
    IndexEyes2 = c;
    eng::log::info("ind: " + std::to_string(a) + " ind2: " + std::to_string(b) +
                   " eye2: " + std::to_string(c));
    // A stored choice outside its list (an edited preference file) leaves the picture as it is.
    auto pick = [](const std::vector<eng::SpriteRef>& v, int i, const char* what) -> const eng::SpriteRef* {
        if (i >= 0 && i < static_cast<int>(v.size())) return &v[static_cast<size_t>(i)];
        eng::log::error(std::string("Game: no picture ") + std::to_string(i) + " in " + what);
        return nullptr;
    };
    auto apply = [](GameObject* o, const eng::SpriteRef* s) {
        if (s) setSprite(o, *s);
    };
    apply(GirlHairUp, pick(Hairs_up, a, "Hairs_up"));
    apply(GirlHairBack, pick(Hairs_back, a, "Hairs_back"));
    apply(Girl2HairUp, pick(Hairs2_up, b, "Hairs2_up"));
    apply(Girl2HairBack, pick(Hairs2_back, b, "Hairs2_back"));
    apply(Girl2Eyes, pick(Eyes2Types, c, "Eyes2Types"));
    setSpriteOf("mouth", "img/art/mouth_1");
    setSpriteOf("brown", "img/art/brown0");
    setSpriteOf("mouth2", "img/art2/губы1");
    setSpriteOf("brown2", "img/art2/брови1");
    initDamage();
    // The second character's restyling buttons would do nothing visible while she is away.
    if (Girl2 && !Girl2->activeInHierarchy())
        for (const char* n : {"ChangeHairBtn2", "ChangeEyesBtn2"})
            if (GameObject* o = engine().find(n)) o->setActive(false);
    engine().input().setMultiTouchEnabled(true);
    layout(3);
    if (MCam) MCam->flagbtn = true;
    HintCue::addToScene();
}

void Game::Update() {
    MScene::Update();
    followPointer();
    followBadge();
    // A popup lays the view out at its own size while the game stands still: the controls'
    // holder follows the camera then too, or they would show at the zoom they had before.
    if (eng::Camera* c = eng::Camera::main(); c && c->orthographicSize != scaledFor_) {
        scaleGui();
        resizeGUI();
    }
}

// The badge goes with its number: an overlay hides the screen texts, and an empty pill showing
// through the popup's shade looks like something broken. Also in the GUI pass, just before the
// drawing: an overlay opened late in a frame hid the number after this frame's Update.
void Game::followBadge() {
    if (!LevelTxt || LevelTxt->enabled() == badgeShown_) return;
    badgeShown_ = LevelTxt->enabled();
    if (GameObject* badge = engine().findById(dayBadge_))
        if (auto* r = badge->getComponent<eng::RenderComponent>()) r->setEnabled(badgeShown_);
    // The next button goes with them: under a popup its arrow showed through the shade beside
    // the popup's own.
    if (NextBtn)
        if (auto* r = NextBtn->gameObject().getComponent<eng::RenderComponent>()) r->setEnabled(badgeShown_);
}

void Game::OnGUI() {
    followBadge();
    const eng::Vec2 live{static_cast<float>(engine().screenWidth()),
                         static_cast<float>(engine().screenHeight())};
    // At the player's zoom, which the camera controller has just widened for the new shape: it
    // applies nothing itself while an instrument is in hand, so the view would keep the base
    // size (too narrow in portrait) and go unclamped until the instrument is put away. The
    // geometry is taken again after the clamp, as nothing else renews it in the meantime.
    if (screenSize.x != live.x || screenSize.y != live.y) {
        if (MCam && MCam->ortografic > 0) {
            resizeUpdate(MCam->ortografic);
            layout(MCam->ortografic);
        } else {
            layout(3.6f);
        }
    }
    MScene::OnGUI(); // finds the sizes equal now and only draws the debug overlay
}

// The scene base's resize, with the controls' holder scaled to the new camera size before the
// controls are aligned (their measures depend on it).
void Game::layout(float ort) {
    resizeBase(ort);
    placeRoom();
    scaleGui();
    const MApplication& app = MApplication::instance();
    const bool landscape = app.isLandscape;
    // The controls' sizes follow the screen's height, their distances the larger scale of the
    // two sides: on a screen wider than the reference the side columns would reach past the
    // bottom edge, so their distances follow the height too.
    const float byHeight =
        app.appHeight > 0 ? static_cast<float>(engine().screenHeight()) / app.appHeight : 1.f;
    const float columnScale = app.scaleFactor > 0 ? std::min(1.f, byHeight / app.scaleFactor) : 1.f;
    for (OrientationLayout* o : engine().findObjectsOfType<OrientationLayout>(true))
        o->apply(landscape, columnScale);
    OrientationLayout::centreOffered(btns, std::min(currentLevel + 1, healing::kInstrumentCount), landscape);
    // In landscape the side columns and the tray leave the zoom buttons no place off the play
    // field, where they lay between the children's feet and injuries: pinch and the wheel zoom
    // there. In portrait they sit in the top row.
    const bool zoomButtons = !landscape || zoomButtonsInLandscape;
    for (const char* n : {"CamRem", "CamAdd"})
        if (GameObject* o = findAny(n); o && o->activeSelf() != zoomButtons) o->setActive(zoomButtons);
    resizeGUI();
    clearDayBadge();
    placeDayText();
    OnResize();
}

// In portrait the day badge sits in the second row, between the restyling buttons. The controls
// are sized by the screen's height, so on a screen narrower than 9:16 that row has no room for
// it: then it goes under the row. Its margin is changed, not its place, so that every later
// alignment pass (a zoom, a popup) keeps it there.
void Game::clearDayBadge() {
    GameObject* badge = engine().find("DayBadge");
    eng::Camera* c = eng::Camera::main();
    auto* ui = badge ? badge->getComponent<MUIComponent>() : nullptr;
    auto* r = badge ? badge->getComponent<eng::RenderComponent>() : nullptr;
    const float s = MApplication::instance().scaleFactor;
    if (!ui || !r || !c || s <= 0 || c->orthographicSize <= 0) return;
    const eng::Bounds b = r->bounds();
    float lowest = b.max.y;
    for (MButton* m : engine().findObjectsOfType<MButton>()) {
        const GameObject& o = m->gameObject();
        const auto* mr = o.getComponent<eng::RenderComponent>();
        if (!mr || !o.activeInHierarchy() || !GuiRoot || !o.transform().isChildOf(&GuiRoot->transform()))
            continue;
        const eng::Bounds q = mr->bounds();
        if (q.min.x < b.max.x && b.min.x < q.max.x && q.min.y < b.max.y && b.min.y < q.max.y)
            lowest = std::min(lowest, q.min.y);
    }
    if (lowest >= b.max.y) return;
    const float pxPerUnit = static_cast<float>(engine().screenHeight()) / (2 * c->orthographicSize);
    constexpr float kGap = 12; // reference pixels between the row and the badge
    ui->aligmentPadding.y -= (b.max.y - lowest) * pxPerUnit / s + kGap;
    ui->OnResize();
}

// The day counter is a screen text: it is put on its badge, at a size that fits the badge.
void Game::placeDayText() {
    GameObject* badge = engine().find("DayBadge");
    eng::Camera* c = eng::Camera::main();
    dayBadge_ = badge ? badge->id() : 0;
    if (!LevelTxt || !badge || !c) return;
    const float sw = static_cast<float>(engine().screenWidth()),
                sh = static_cast<float>(engine().screenHeight());
    const float uiScale = std::max(sw, sh) / 1280.f;
    if (uiScale <= 0) return;
    auto* r = badge->getComponent<eng::RenderComponent>();
    if (!r) return;
    const eng::Bounds b = r->bounds();
    const Vec3 mid = c->worldToScreenPoint(b.center());
    const Vec3 top = c->worldToScreenPoint({b.center().x, b.max.y, 0});
    LevelTxt->anchor = {0, 0};
    LevelTxt->offset = {mid.x / uiScale, mid.y / uiScale};
    LevelTxt->fontSize = std::abs(top.y - mid.y) * 1.05f / uiScale;
}

// The room is part of the world: the base's resize fits the background to the view, which here
// would keep it still while the view zooms. It stands at a fixed place and size instead, and the
// camera's rectangle is the room's picture, so every view the camera allows shows only the room.
void Game::placeRoom() {
    if (back) {
        back->transform().setPosition({0, 0, back->transform().position().z});
        back->transform().setLocalScale({kRoomScale, kRoomScale, 1});
        if (auto* r = back->getComponent<eng::RenderComponent>()) {
            const eng::Bounds b = r->bounds();
            PointLD = {b.min.x, b.min.y, 0};
            PointRU = {b.max.x, b.max.y, 0};
        }
    }
    if (MCam) {
        MCam->PointLD = PointLD;
        MCam->PointRU = PointRU;
    }
}

void Game::scaleGui() {
    eng::Camera* c = eng::Camera::main();
    if (!GuiRoot || !c) return;
    const float appHeight = MApplication::instance().appHeight;
    const float s = c->orthographicSize * 720.f / (kGuiReferenceSize * (appHeight > 0 ? appHeight : 720.f));
    GuiRoot->transform().setLocalScale({s, s, 1});
    scaledFor_ = c->orthographicSize;
}

// ---------------------------------------------------------------- GUI set-up and buttons

void Game::InitGui() {
    MScene::InitGui();
    TotalCountHeal = 0;
    CurrentCountHeal = 0;
    LevelFinished = false;
    cam = eng::Camera::main();
    engine().prefs().setInt(progressKey("CurLvl"), currentLevel);
    if (LevelTxt) LevelTxt->text = dayText(data::Localization::getText("dday"), currentLevel + 1);
    if (GoNextLevel) GoNextLevel->gameObject().setActive(false);
    if (BackLevel) BackLevel->gameObject().setActive(false);
    if (NextBtn) {
        NextBtn->setAlpha(0);
        if (auto* bc = NextBtn->gameObject().getComponent<eng::BoxCollider2D>()) bc->setEnabled(false);
    }
    setMusicSprite();
    wireButtons();
    placeRoom();
    if (MCam) {
        MCam->PointLD = PointLD;
        MCam->PointRU = PointRU;
    }
    BaseProfile& profile = MApplication::instance().profile;
    profile.XMin = PointLD.x;
    profile.XMax = PointRU.x;
}

void Game::wireButtons() {
    if (NextBtn) {
        NextBtn->onDown = [](MButton&) { scenes::playSound("DownSnd"); };
        NextBtn->onClick = [this](MButton& b) {
            // A second quick click would raise the level again and skip one: the first click
            // switches the button off.
            b.setEnable(false);
            scenes::playSound("UpSnd");
            ++currentLevel;
            engine().prefs().setInt(progressKey("CurLvl"), currentLevel);
            Invoke("nextLevelPopup", 1);
        };
    }
    scenes::wireButton(getButton("PauseBtn"), "PauseBtn", [this] {
        engine().prefs().setInt(progressKey("CurLvl"), currentLevel);
        eng::log::info("currentLevel: " + std::to_string(currentLevel));
        engine().loadScene("Menu");
    });
    if (MButton* b = getButton("moveBtn"))
        b->onDown = [this](MButton&) {
            scenes::playSound("UpSnd");
            trayToggle();
        };
    if (Music)
        Music->onClick = [this](MButton&) {
            scenes::playSound("UpSnd");
            musicToggle();
        };
    const std::pair<const char*, void (Game::*)()> restyle[] = {{"ChangeHairBtn", &Game::HairChange},
                                                                {"ChangeHairBtn2", &Game::HairChange2},
                                                                {"ChangeEyesBtn2", &Game::EyesChange2}};
    for (const auto& [n, fn] : restyle)
        if (MButton* b = getButton(n))
            b->onDown = [this, fn = fn](MButton&) {
                scenes::playSound("UpSnd");
                (this->*fn)();
            };
    for (size_t i = 0; i < btns.size(); ++i)
        if (MButton* b = btns[i] ? btns[i]->getComponent<MButton>() : nullptr)
            b->onDown = [this, i](MButton&) { selectInstrument(static_cast<int>(i)); };
}

void Game::OnBackClick() {
    MScene::OnBackClick();
    // An overlay (a full-screen advertisement) takes all input; the back key must not open the
    // pause popup under it.
    if (eng::Overlay::anyUp()) return;
    if (!MApplication::instance().pause()) showPause();
}

void Game::trayToggle() {
    if (ShowBtns) {
        ShowBtns = false;
        Hideinstrument();
        initGame(false);
        for (int i = 0; i < static_cast<int>(btns.size()); ++i)
            showSlot(i, true);
    } else {
        ShowBtns = true;
        initGame(true);
    }
}

void Game::musicToggle() {
    const float v = MMusic::volume() == 0 ? 1.f : 0.f;
    MApplication::instance().profile.setMusicVolume(v);
    MMusic::setVolume(v);
    setMusicSprite();
}

void Game::setMusicSprite() {
    if (Music) Music->setSrc(MMusic::volume() == 0 ? "img/art2/колонкавыкл" : "img/art2/колонкавкл");
}

namespace {
// Next index of a cycling choice, back to 0 past `last`.
int nextChoice(int i, int last) {
    return i + 1 > last ? 0 : i + 1;
}
const eng::SpriteRef* at(const std::vector<eng::SpriteRef>& v, int i) {
    return i >= 0 && i < static_cast<int>(v.size()) ? &v[static_cast<size_t>(i)] : nullptr;
}
} // namespace

void Game::HairChange() {
    IndexHair = nextChoice(IndexHair, 3);
    engine().prefs().setInt(progressKey("Hair"), IndexHair);
    if (auto* s = at(Hairs_up, IndexHair)) setSprite(GirlHairUp, *s);
    if (auto* s = at(Hairs_back, IndexHair)) setSprite(GirlHairBack, *s);
}

void Game::HairChange2() {
    IndexHair2 = nextChoice(IndexHair2, 4);
    engine().prefs().setInt(progressKey("Hair2"), IndexHair2);
    if (auto* s = at(Hairs2_up, IndexHair2)) setSprite(Girl2HairUp, *s);
    if (auto* s = at(Hairs2_back, IndexHair2)) setSprite(Girl2HairBack, *s);
}

void Game::EyesChange2() {
    IndexEyes2 = nextChoice(IndexEyes2, 3);
    engine().prefs().setInt(progressKey("Eyes2"), IndexEyes2);
    if (auto* s = at(Eyes2Types, IndexEyes2)) setSprite(Girl2Eyes, *s);
}

// ---------------------------------------------------------------- camera

void Game::resizeUpdate(float ort) {
    layout(ort);
    if (MCam) MCam->flagbtn = LevelFinished || MoveMode;
    if (!MoveMode) MoveCam();
}

void Game::MoveCam() {
    if (!cam) return;
    const eng::Rect v = MApplication::instance().worldViewArea;
    cam->transform().setPosition(
        movecam::clampView(cam->transform().position(), v.width, v.height, PointLD, PointRU));
}

void Game::CanMoveGirl() {
    LevelFinished = false;
}

// ---------------------------------------------------------------- popups

void Game::showPause() {
    if (MPopup::shown() || !pause) return;
    engine().instantiate(*pause);
}

void Game::showFinish(const std::string& text) {
    if (MPopup::shown() || !finish) return;
    GameObject* p = engine().instantiate(*finish);
    if (auto* f = p->getComponent<MFinish>()) f->setLabel(text);
}

void Game::showFinishLvl() {
    if (MPopup::shown() || !finishLvl) return;
    GameObject* p = engine().instantiate(*finishLvl);
    auto* f = p->getComponent<MFinishLvl>();
    const std::string picture = "img/newart/scene" + std::to_string(eng::random::range(1, 5));
    if (f && f->BackLvl) setSprite(f->BackLvl, eng::SpriteRef::load(picture));
    if (f) f->healedLevel = currentLevel - 1; // the next-level button has counted on
}

// ---------------------------------------------------------------- placement

void Game::setSprite(GameObject* o, const eng::SpriteRef& s) {
    if (!o) return;
    if (auto* sr = o->getComponent<eng::SpriteRenderer>()) sr->setSprite(s);
}

void Game::setSpriteOf(const std::string& objectName, const std::string& path) {
    GameObject* o = findAny(objectName);
    if (!o) {
        eng::log::error("Game: no object \"" + objectName + "\" for " + path);
        return;
    }
    setSprite(o, eng::SpriteRef::load(path));
}

void Game::HideDamage() {
    for (GameObject* dot : AllDots)
        if (dot && dot->transform().childCount() > 0)
            engine().destroy(dot->transform().child(0)->gameObject());
}

void Game::initDamage() {
    HideDamage();
    const schedule::Level& level = schedule::levelFor(currentLevel);
    const schedule::Outfit& o = level.outfit;
    const std::pair<const char*, const char*> clothes[] = {
        {"skirt", o.skirt}, {"bra", o.bra}, {"skirt2", o.skirt2}, {"bra2", o.bra2}};
    for (const auto& [objectName, picture] : clothes)
        if (picture) setSpriteOf(objectName, picture);
    if (level.secondCharacter && Girl2) Girl2->setActive(true);
    countDots = level.secondCharacter ? static_cast<int>(AllDots.size()) : schedule::kFirstCharacterAnchors;
    std::vector<damageplan::Injury> plan;
    auto place = [&plan](int kind, int points) { plan.push_back({kind, points}); };
    if (level.drawn.groupCount == 0) {
        const schedule::FixedDamages& f = level.fixed;
        for (int r = 0; r < f.rounds; ++r)
            for (int k = 0; k < f.kindCount; ++k)
                place(f.kinds[static_cast<size_t>(k)], 1);
    } else {
        const schedule::DrawnDamages& d = level.drawn;
        int counts[2] = {0, 0};
        std::array<std::array<int, schedule::kMaxDrawnKinds>, schedule::kMaxDrawnGroups> kinds{};
        do {
            for (int& c : counts)
                c = eng::random::range(0, d.maxRounds);
            for (int g = 0; g < d.groupCount; ++g) {
                const schedule::DrawnGroup& group = d.groups[static_cast<size_t>(g)];
                for (int k = 0; k < group.kindCount; ++k) {
                    const schedule::KindRange& r = group.kinds[static_cast<size_t>(k)];
                    kinds[static_cast<size_t>(g)][static_cast<size_t>(k)] = eng::random::range(r.from, r.to);
                }
            }
        } while (counts[0] == 0 && counts[1] == 0);
        for (int g = 0; g < d.groupCount; ++g) {
            const schedule::DrawnGroup& group = d.groups[static_cast<size_t>(g)];
            for (int r = 0; r < counts[group.secondCount ? 1 : 0]; ++r)
                for (int k = 0; k < group.kindCount; ++k)
                    place(kinds[static_cast<size_t>(g)][static_cast<size_t>(k)], group.points);
        }
    }
    placeInjuries(plan);
}

// The schedule's injuries on spots of the children present, no two nearer than the gap at which
// their pictures would touch. Where the spots run out, the points go into the later stages of
// fewer injuries; what still finds no spot is left out (an information line: the schedule asks
// for more than fits from level 4 on).
void Game::placeInjuries(std::vector<damageplan::Injury> plan) {
    placement = {};
    placement.askedInjuries = static_cast<int>(plan.size());
    for (const damageplan::Injury& i : plan)
        placement.askedPoints += i.points;
    std::vector<std::string> letters;
    for (size_t k = 0; k < TypeDamage.size(); ++k)
        letters.push_back(k < healing::kInstruments.size() ? std::string(1, healing::kInstruments[k].letter)
                          : TypeDamage[k]                  ? TypeDamage[k]->name()
                                                           : std::string());
    std::vector<int> spots;
    pickSpots(spots, plan.size());
    if (spots.size() < plan.size()) placement.merges += damageplan::mergeInto(plan, spots.size(), letters);
    if (spots.size() < plan.size()) {
        eng::log::info("Game: no room for " + std::to_string(plan.size() - spots.size()) +
                       " injuries; they are left out");
        plan.resize(spots.size());
    }
    for (size_t i = 0; i < plan.size(); ++i) {
        const int kind = plan[i].kind;
        GameObject* t = kind >= 0 && kind < static_cast<int>(TypeDamage.size())
                            ? TypeDamage[static_cast<size_t>(kind)]
                            : nullptr;
        if (!t) {
            eng::log::error("Game: a damage template is missing");
            continue;
        }
        engine().instantiate(*t, &AllDots[static_cast<size_t>(spots[i])]->transform());
        TotalCountHeal += plan[i].points;
        placement.placedPoints += plan[i].points;
        ++placement.placedInjuries;
    }
}

// Adds free anchors among the first countDots, each at least kDamageGap from every chosen one,
// until `want` are chosen or none is left. Each pick goes to the child with the fewest so far and
// leaves the most anchors clear for the next (a random one among the best), so that the children
// share the injuries and each holds as many as fit on her.
void Game::pickSpots(std::vector<int>& spots, size_t want) const {
    const int n = std::min(countDots, static_cast<int>(AllDots.size()));
    auto at = [this](int i) { return AllDots[static_cast<size_t>(i)]->transform().position(); };
    std::vector<int> clear;
    for (int i = 0; i < n; ++i) {
        const GameObject* dot = AllDots[static_cast<size_t>(i)];
        if (!dot || dot->transform().childCount() > 0) continue;
        bool ok = true;
        for (int s : spots)
            ok = ok && (at(s) - at(i)).length() >= kDamageGap;
        if (ok) clear.push_back(i);
    }
    auto child = [this](int i) { return AllDots[static_cast<size_t>(i)]->transform().parent(); };
    auto spotsOn = [&](const eng::Transform* c) {
        return static_cast<size_t>(
            std::count_if(spots.begin(), spots.end(), [&](int s) { return child(s) == c; }));
    };
    while (spots.size() < want && !clear.empty()) {
        // The child with fewer injuries first, so that both share them; then the most room.
        std::vector<int> best;
        size_t fewest = 0, most = 0;
        for (int c : clear) {
            const size_t on = spotsOn(child(c));
            size_t left = 0;
            for (int o : clear)
                left += o != c && (at(o) - at(c)).length() >= kDamageGap ? 1 : 0;
            if (best.empty() || on < fewest || (on == fewest && left > most)) {
                best.clear();
                fewest = on;
                most = left;
            }
            if (on == fewest && left == most) best.push_back(c);
        }
        const int chosen = best[static_cast<size_t>(eng::random::range(0, static_cast<int>(best.size())))];
        spots.push_back(chosen);
        std::erase_if(clear, [&](int o) { return (at(o) - at(chosen)).length() < kDamageGap; });
    }
}

std::string Game::Placement::describe() const {
    std::string s = std::to_string(askedInjuries) + " injuries of " + std::to_string(askedPoints) +
                    " points asked, " + std::to_string(placedInjuries) + " of " +
                    std::to_string(placedPoints) + " placed";
    if (merges > 0) s += ", " + std::to_string(merges) + " merged into staged ones";
    return s;
}

void Game::CreateDamage(GameObject* G, int points) {
    if (!G) {
        eng::log::error("Game: a damage template is missing");
        return;
    }
    const int n = std::min(countDots, static_cast<int>(AllDots.size()));
    // The free anchors, each with its distance to the nearest taken one (on either character).
    std::vector<std::pair<int, float>> free;
    for (int i = 0; i < n; ++i) {
        GameObject* dot = AllDots[static_cast<size_t>(i)];
        if (!dot || dot->transform().childCount() > 0) continue;
        const Vec3 p = dot->transform().position();
        float nearest = 1e9f;
        for (GameObject* other : AllDots)
            if (other && other != dot && other->transform().childCount() > 0)
                nearest = std::min(nearest, (other->transform().position() - p).length());
        free.emplace_back(i, nearest);
    }
    if (free.empty()) {
        eng::log::error("Game: no free anchor for " + G->name() + "; the damage is not placed");
        return;
    }
    // A random anchor among those clear of every damage, so that no two damages overlap; on a
    // character too crowded for that, the free anchor farthest from the others.
    std::vector<int> clear;
    for (const auto& [i, d] : free)
        if (d >= kDamageGap) clear.push_back(i);
    int chosen = -1;
    if (!clear.empty()) {
        chosen = clear[static_cast<size_t>(eng::random::range(0, static_cast<int>(clear.size())))];
    } else {
        float best = -1;
        for (const auto& [i, d] : free)
            if (d > best) {
                best = d;
                chosen = i;
            }
    }
    engine().instantiate(*G, &AllDots[static_cast<size_t>(chosen)]->transform());
    TotalCountHeal += points;
}

// ---------------------------------------------------------------- completion

void Game::CheckDamage() {
    if (TotalCountHeal != CurrentCountHeal) return;
    if (auto* mc = gameObject().getComponent<::MoveCam>()) mc->ShowAllGirl = true;
    Hideinstrument();
    LevelFinished = true;
    Invoke("CanMoveGirl", 2);
    initGame(false);
    setSpriteOf("mouth", "img/art/mouth_2");
    setSpriteOf("brown", "img/art/brown2");
    setSpriteOf("mouth2", "img/art2/губы2");
    setSpriteOf("brown2", "img/art2/брови2");
    if (NextBtn) {
        NextBtn->setAlpha(1);
        if (auto* bc = NextBtn->gameObject().getComponent<eng::BoxCollider2D>()) bc->setEnabled(true);
    }
    // The plasters go quickly: the arms go up for the cheer.
    if (GameObject* holder = engine().find("plastriki")) eng::tween::alpha(*holder, 0, 0.3f);
    scenes::playSound("finishsnd2");
    if (Responses* r = Responses::instance()) r->levelHealed();
    GameObject* camObj = engine().find("Main Camera");
    Game* g = camObj ? camObj->getComponent<Game>() : nullptr;
    if (g && g->stars) engine().instantiate(*g->stars);
    // A finished level counts in the level select: its stars are kept and the next level opens,
    // as a completion through Complete does.
    BaseProfile& profile = MApplication::instance().profile;
    profile.setStars(currentLevel, 3);
    profile.setLevels(currentLevel + 1);
    // The level's sticker goes into the player's book (a replay shows it again, nothing new).
    const int sticker = BaseProfile::stickerOfLevel(currentLevel);
    const bool fresh = profile.addSticker(sticker);
    if (stickerWon)
        if (auto* w = engine().instantiate(*stickerWon)->getComponent<StickerReward>())
            w->show(sticker, fresh);
    levelDone_ = true;
    doneLevel_ = currentLevel;
}

void Game::OnRest() {
    engine().prefs().setInt(progressKey("CurLvl"), BaseProfile::clampLevelIndex(doneLevel_ + 1));
}

void Game::addHealPoint() {
    ++CurrentCountHeal;
    CheckDamage();
}

void Game::Complete(bool complete, int starsCount) {
    showFinish(data::Localization::getText(complete ? "win" : "lose"));
    if (!complete) return;
    BaseProfile& profile = MApplication::instance().profile;
    profile.setStars(currentLevel, starsCount);
    profile.setLevels(currentLevel + 1);
}

void Game::completeGame() {
    if (ThanksDoc) ThanksDoc->setActive(true);
    currentLevel = 0;
}

// ---------------------------------------------------------------- instruments

void Game::placeWithoutStroke(GameObject& o) {
    for (eng::Collider2D* c : o.getComponents<eng::Collider2D>())
        c->jump();
}

void Game::Hideinstrument() {
    if (instrument) {
        instrument->transform().setPosition(kAwayPosition);
        // Put away is a jump off screen, not a stroke across the characters.
        placeWithoutStroke(*instrument);
    }
    instrument = nullptr;
}

void Game::showSlot(int i, bool on) {
    if (i < 0 || i >= static_cast<int>(btns.size()) || !btns[static_cast<size_t>(i)]) return;
    eng::Transform& b = btns[static_cast<size_t>(i)]->transform();
    if (b.childCount() > 0) b.child(0)->gameObject().setActive(on);
    // A taken instrument leaves a faint picture of itself in its slot, not an empty circle.
    if (b.childCount() > 1) b.child(1)->gameObject().setActive(!on);
}

void Game::ShowInstrumentBtn() {
    Hideinstrument();
    for (int i = 0; i < static_cast<int>(btns.size()); ++i)
        showSlot(i, true);
}

void Game::ShowHideBtn(int indexBtn, bool B) {
    if (indexBtn < 0 || indexBtn >= static_cast<int>(btns.size()) || !btns[static_cast<size_t>(indexBtn)])
        return;
    btns[static_cast<size_t>(indexBtn)]->setActive(B);
}

void Game::initGame(bool shown) {
    eng::log::info(std::string("shown ") + (shown ? "True" : "False"));
    // Instrument j is offered from level index j on.
    const int last = std::min(currentLevel, healing::kInstrumentCount - 1);
    for (int j = 0; j <= last; ++j)
        ShowHideBtn(j, shown);
}

void Game::selectInstrument(int i) {
    GameObject* tool = i >= 0 && i < healing::kInstrumentCount
                           ? engine().find(healing::kInstruments[static_cast<size_t>(i)].object)
                           : nullptr;
    if (i == 0) eng::log::info("instrument: " + (instrument ? instrument->name() : std::string("none")));
    for (int j = 0; j < static_cast<int>(btns.size()); ++j)
        if (j != i) showSlot(j, true);
    if (instrument && instrument == tool) {
        Hideinstrument();
        showSlot(i, true);
        return;
    }
    scenes::playSound("UpSnd");
    Hideinstrument();
    if (i == 2)
        if (GameObject* hint = engine().find("elem3")) eng::tween::cancel(*hint);
    showSlot(i, false);
    instrument = tool;
    justTaken_ = tool != nullptr;
    if (Responses* r = Responses::instance(); r && tool) r->toolTaken(*tool);
}

void Game::followPointer() {
    // While a popup holds the game, or an advertisement covers it (which does not pause it), the
    // finger works that: the instrument must not wander over the damages under it. The finger
    // has left the instrument by then, so the first move afterwards is a jump, not a stroke
    // across the characters.
    if (!instrument) return;
    if (MApplication::instance().pause() || eng::Overlay::anyUp()) {
        justTaken_ = true;
        return;
    }
    eng::Camera* c = eng::Camera::main();
    if (!c) return;
    const Vec3 p = c->screenToWorldPoint(engine().input().mousePosition());
    instrument->transform().setPosition({p.x - 0.5f, p.y + 0.5f, 0});
    // The instrument's first move to the finger, and a finger that lands somewhere new, are
    // jumps. Every other move is a stroke, which the physics sweeps: a fast swipe across a
    // small damage still touches it.
    if (justTaken_ || engine().input().getMouseButtonDown(0)) placeWithoutStroke(*instrument);
    justTaken_ = false;
}

void Game::StonSound() {
    if (!Ston) return;
    eng::AudioSourceComponent* src = Ston->source();
    if (!src || src->isPlaying()) return;
    // Which sigh is the effects' stream's: a sound's length must not shift the levels' draws.
    if (Clips.size() >= 4) src->setClip(Clips[static_cast<size_t>(eng::random::effectRange(0, 4))]);
    Ston->play();
}

void Game::Ston2Sound() {
    if (!Ston2) return;
    eng::AudioSourceComponent* src = Ston2->source();
    if (!src || src->isPlaying()) return;
    if (Clips.size() >= 4) src->setClip(Clips[static_cast<size_t>(eng::random::effectRange(0, 4))]);
    Ston2->play();
}

void Game::CanSton() {
    setSpriteOf("mouth", "img/art/mouth_1");
}

void Game::CanSton2() {
    setSpriteOf("mouth2", "img/art2/губы1");
}
