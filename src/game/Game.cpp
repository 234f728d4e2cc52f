// The game scene's life cycle, its buttons, the restyling, the popups and the sighs; the layout,
// the damages and completion, and the tray are in GameLayout.cpp, GamePlacement.cpp and GameTray.cpp.
#include "game/Game.h"

#include "audio/MMusic.h"
#include "audio/MSound.h"
#include "core/MApplication.h"
#include "data/Localization.h"
#include "game/GameParts.h"
#include "game/HintCue.h"
#include "input/MoveCam.h"
#include "platform/core/Camera.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Prefs.h"
#include "platform/core/Random.h"
#include "platform/scene/Overlay.h"
#include "platform/scene/Physics.h"
#include "platform/scene/Renderers.h"
#include "scenes/MFinish.h"
#include "scenes/MFinishLvl.h"
#include "scenes/MPopup.h"
#include "scenes/SceneButtons.h"
#include "ui/MButton.h"

using eng::engine;
using eng::GameObject;
using game_parts::progressKey;

namespace game_parts {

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

} // namespace game_parts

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
    wireInstruments();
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
    for (const game_parts::Face& f : game_parts::kFaces) {
        setSpriteOf(f.mouth, f.restingMouth);
        setSpriteOf(f.brows, f.restingBrows);
    }
    initDamage();
    // The second character's restyling buttons would do nothing visible while she is away.
    if (Girl2 && !Girl2->activeInHierarchy())
        for (const char* n : {"ChangeHairBtn2", "ChangeEyesBtn2"})
            if (GameObject* o = engine().find(n)) o->setActive(false);
    engine().input().setMultiTouchEnabled(true);
    layout(3);
    if (MCam) MCam->flagbtn = true;
    HintCue::addToScene(*this);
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

namespace {
// A child's moan: one of the clips at random, never cutting off or doubling the one she is at.
void moan(MSound* who, const std::vector<eng::ClipRef>& clips) {
    if (!who) return;
    eng::AudioSourceComponent* src = who->source();
    if (!src || src->isPlaying()) return;
    // Which sigh is the effects' stream's: a sound's length must not shift the levels' draws.
    if (clips.size() >= 4) src->setClip(clips[static_cast<size_t>(eng::random::effectRange(0, 4))]);
    who->play();
}
} // namespace

void Game::StonSound() {
    moan(Ston, Clips);
}

void Game::Ston2Sound() {
    moan(Ston2, Clips);
}

void Game::CanSton() {
    const game_parts::Face& f = game_parts::kFaces[0];
    setSpriteOf(f.mouth, f.restingMouth);
}

void Game::CanSton2() {
    const game_parts::Face& f = game_parts::kFaces[1];
    setSpriteOf(f.mouth, f.restingMouth);
}
