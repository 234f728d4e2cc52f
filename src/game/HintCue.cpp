#include "game/HintCue.h"

#include "core/MApplication.h"
#include "game/DamageScript.h"
#include "game/Game.h"
#include "game/Healing.h"
#include "platform/core/Engine.h"
#include "platform/scene/Overlay.h"
#include "platform/scene/Physics.h"
#include "platform/scene/Pointer.h"
#include "platform/scene/Renderers.h"
#include "platform/scene/Tweens.h"

#include <algorithm>
#include <cmath>
#include <numbers>

using eng::engine;
using eng::GameObject;
using eng::Vec3;

namespace {

// Faint: the cue suggests, the scene stays what the child looks at.
constexpr float kRingAlpha = 0.7f;
constexpr float kHandAlpha = 0.6f;
constexpr float kDotAlpha = 0.5f;
constexpr float kFadeIn = 0.5f, kFadeOut = 0.25f;
// One slide of the ghost hand along the path, then a rest at the injury.
constexpr float kSlide = 1.4f, kRest = 0.6f;
constexpr float kPulsePeriod = 1.2f;
// The glow's picture is 2 units across at scale 1; it is drawn this much wider than its button.
constexpr float kRingPicture = 2.f, kRingOverButton = 1.5f;
// Where the hand's fingertip is, from the picture's centre at scale 1 (picture pixels 22, 14 of 120).
constexpr Vec3 kHandTip{-0.38f, 0.46f, 0};
constexpr float kHandScale = 0.9f;
// Nothing of the cue goes into this share of the view above its bottom edge.
constexpr float kBottomMargin = 0.08f;

GameObject* sprite(eng::Transform& parent, const std::string& name, const char* picture, int order) {
    GameObject* o = engine().createObject(name, &parent);
    auto* sr = o->addComponent<eng::SpriteRenderer>();
    sr->setSprite(eng::SpriteRef::load(picture));
    sr->setSortingLayerName("ui");
    sr->sortingOrder = order;
    o->setActive(false);
    return o;
}

// The world point of an object's circle collider (an instrument's working end, an injury's spot).
Vec3 spotOf(const GameObject& o) {
    const auto* cc = o.getComponent<eng::CircleCollider2D>();
    return cc ? o.transform().localToWorld({cc->offset.x, cc->offset.y, 0}) : o.transform().position();
}

// The instrument that heals the injury now, or -1 when it takes no more heals.
int healsNow(const GameObject& d) {
    if (d.isDestroyed() || !d.activeInHierarchy()) return -1;
    const auto* circle = d.getComponent<eng::CircleCollider2D>();
    if (!circle || !circle->enabled()) return -1; // healed: its collider is off or going
    if (const auto* staged = d.getComponent<DamageScript>())
        return static_cast<size_t>(staged->CurD) < staged->Damages.size()
                   ? healing::toolForStage(d.name(), staged->CurD)
                   : -1;
    return healing::instrumentOfTag(d.tag());
}

float lengthSq(Vec3 v) {
    return v.x * v.x + v.y * v.y;
}

} // namespace

HintCue::Next HintCue::nextStep(const Game& game) {
    if (game.LevelFinished || game.TotalCountHeal <= 0 || game.CurrentCountHeal >= game.TotalCountHeal)
        return {};
    // The tray offers instrument j from level index j on.
    const int offered = std::min(game.currentLevel, healing::kInstrumentCount - 1);
    int held = -1;
    if (game.instrument)
        for (int i = 0; i < healing::kInstrumentCount; ++i)
            if (game.instrument->name() == healing::kInstruments[static_cast<size_t>(i)].object) held = i;
    const Vec3 tip = held >= 0 ? spotOf(*game.instrument) : Vec3{};
    int first = -1;
    GameObject* nearest = nullptr;
    float best = 0;
    for (GameObject* anchor : game.AllDots) {
        if (!anchor) continue;
        for (eng::Transform* child : anchor->transform().children()) {
            GameObject& d = child->gameObject();
            const int k = healsNow(d);
            if (k < 0 || k > offered || static_cast<size_t>(k) >= game.btns.size() ||
                !game.btns[static_cast<size_t>(k)])
                continue;
            if (first < 0) first = k;
            if (k != held) continue;
            const float dist = lengthSq(spotOf(d) - tip);
            if (!nearest || dist < best) {
                nearest = &d;
                best = dist;
            }
        }
    }
    if (nearest) return {Step::Path, held, nearest};
    if (first < 0) return {};
    return {game.ShowBtns ? Step::Slot : Step::Bag, first, nullptr};
}

HintCue* HintCue::addToScene(const Game& game) {
    HintCue* cue = engine().findObjectOfType<HintCue>();
    if (!cue) cue = engine().createObject("HintCue")->addComponent<HintCue>();
    cue->game_ = &game;
    return cue;
}

float HintCue::threshold() const {
    if (idleOverride_ > 0) return idleOverride_;
    return firstLevel_ && !firstShown_ ? kFirstIdleSeconds : kIdleSeconds;
}

void HintCue::Start() {
    BaseProfile& profile = MApplication::instance().profile;
    firstLevel_ = !profile.firstLevelPlayed();
    if (firstLevel_) profile.setFirstLevelPlayed();
    ring_ = sprite(transform(), "HintGlow", "img/fx/hint_glow", 9)->id();
    for (size_t i = 0; i < dots_.size(); ++i)
        dots_[i] = sprite(transform(), "HintDot" + std::to_string(i), "img/fx/hint_dot", 59)->id();
    hand_ = sprite(transform(), "HintHand", "img/fx/hint_hand", 70)->id();
    if (game_) lastHeal_ = game_->CurrentCountHeal;
}

void HintCue::Update() {
    eng::Engine& e = engine();
    const Game* game = game_;
    GameObject* tool = game ? game->instrument : nullptr;
    const Vec3 toolPos = tool ? tool->transform().position() : Vec3{};
    const bool toolMoved = (tool ? tool->id() : 0) != lastTool_ ||
                           (tool && (toolPos.x != lastToolPos_.x || toolPos.y != lastToolPos_.y));
    lastTool_ = tool ? tool->id() : 0;
    lastToolPos_ = toolPos;
    const bool healed = game && game->CurrentCountHeal != lastHeal_;
    if (game) lastHeal_ = game->CurrentCountHeal;

    // Never over an overlay or a paused game, nor once the level is healed; the wait starts anew
    // when they are gone.
    if (!enabled_ || !game || game->LevelFinished || eng::Overlay::anyUp() ||
        MApplication::instance().pause()) {
        idle_ = 0;
        showing_ = false;
        visible_ = 0;
        hideAll();
        return;
    }
    const bool touched = eng::pointer::primary().touching();
    if (touched || toolMoved || healed) {
        idle_ = 0;
        showing_ = false;
    } else {
        idle_ += e.deltaTime();
    }

    // Nothing to work out while the wait runs and nothing shows.
    if (!showing_ && visible_ <= 0 && idle_ < threshold()) return;
    const Next now = nextStep(*game);
    if (!showing_ && visible_ <= 0 && idle_ >= threshold() && now.step != Step::None) {
        showing_ = true;
        age_ = 0;
        if (firstLevel_) firstShown_ = true;
    }
    if (showing_ && now.step == Step::None) showing_ = false;
    // A fading cue keeps what it showed; should the touch have changed the step, it goes at once.
    if (!showing_ && (now.step != shown_.step || now.instrument != shown_.instrument)) visible_ = 0;
    if (showing_) shown_ = now;
    if (shown_.step == Step::Path) shown_.damage = now.damage;

    const float dt = e.deltaTime();
    visible_ = showing_ ? std::min(1.f, visible_ + dt / kFadeIn) : std::max(0.f, visible_ - dt / kFadeOut);
    if (visible_ <= 0) {
        hideAll();
        return;
    }
    age_ += dt;
    const float pulse = 0.5f + 0.5f * std::sin(age_ * 2.f * std::numbers::pi_v<float> / kPulsePeriod);
    place(shown_, pulse);
}

void HintCue::hideAll() {
    for (eng::ObjectId id : {ring_, hand_})
        if (GameObject* o = engine().findById(id)) o->setActive(false);
    for (eng::ObjectId id : dots_)
        if (GameObject* o = engine().findById(id)) o->setActive(false);
}

void HintCue::place(const Next& n, float pulse) {
    const Game* game = game_;
    GameObject* ring = engine().findById(ring_);
    if (!game || !ring) return;
    if (n.step == Step::Bag) {
        placeRing(engine().find("moveBtn"), pulse);
    } else if (n.step == Step::Slot && n.instrument >= 0 &&
               static_cast<size_t>(n.instrument) < game->btns.size()) {
        placeRing(game->btns[static_cast<size_t>(n.instrument)], pulse);
    } else {
        ring->setActive(false);
    }
    if (n.step == Step::Path && n.damage) {
        placePath(n);
    } else {
        if (GameObject* hand = engine().findById(hand_)) hand->setActive(false);
        for (eng::ObjectId id : dots_)
            if (GameObject* o = engine().findById(id)) o->setActive(false);
    }
}

void HintCue::placeRing(GameObject* around, float pulse) {
    GameObject* ring = engine().findById(ring_);
    if (!ring) return;
    const auto* sr =
        around && around->activeInHierarchy() ? around->getComponent<eng::SpriteRenderer>() : nullptr;
    if (!sr) {
        ring->setActive(false);
        return;
    }
    const eng::Bounds b = sr->bounds();
    const float size = std::max(b.size().x, b.size().y) * kRingOverButton / kRingPicture;
    const float s = size * (0.92f + 0.12f * pulse);
    ring->setActive(true);
    ring->transform().setPosition({b.center().x, b.center().y, 0});
    ring->transform().setLocalScale({s, s, 1});
    eng::tween::setAlphaNow(*ring, kRingAlpha * visible_ * (0.7f + 0.3f * pulse));
}

void HintCue::placePath(const Next& n) {
    const Game* game = game_;
    GameObject* hand = engine().findById(hand_);
    if (!game || !game->instrument || !hand) return;
    const Vec3 from = spotOf(*game->instrument), to = spotOf(*n.damage);
    const eng::Rect view = eng::cameraView();
    const float floorY = view.y + kBottomMargin * view.height;
    // The controls keep their size on the screen; so do the hand and the dots.
    const float gui = game->GuiRoot ? game->GuiRoot->transform().lossyScale().x : 1.f;
    for (size_t i = 0; i < dots_.size(); ++i) {
        GameObject* dot = engine().findById(dots_[i]);
        if (!dot) continue;
        const float f = static_cast<float>(i + 1) / static_cast<float>(dots_.size() + 1);
        Vec3 p = from + (to - from) * f;
        p.y = std::max(p.y, floorY);
        dot->setActive(true);
        dot->transform().setPosition({p.x, p.y, 0});
        dot->transform().setLocalScale({gui, gui, 1});
        eng::tween::setAlphaNow(*dot, kDotAlpha * visible_);
    }
    const float cycle = std::fmod(age_, kSlide + kRest);
    const float t = std::min(1.f, cycle / kSlide);
    const float eased = t * t * (3.f - 2.f * t);
    // In at the tool, out during the rest at the injury.
    const float fade = std::min(1.f, cycle / 0.25f) * (cycle > kSlide ? 1.f - (cycle - kSlide) / kRest : 1.f);
    const float s = gui * kHandScale;
    Vec3 centre = from + (to - from) * eased - kHandTip * s;
    centre.y = std::max(centre.y, floorY + 0.6f * s);
    hand->setActive(true);
    hand->transform().setPosition({centre.x, centre.y, 0});
    hand->transform().setLocalScale({s, s, 1});
    eng::tween::setAlphaNow(*hand, kHandAlpha * visible_ * fade);
}
