// The game's damages on the characters' anchors and the level's completion.
#include "game/Game.h"

#include "core/MApplication.h"
#include "data/Localization.h"
#include "game/DamagePlan.h"
#include "game/GameParts.h"
#include "game/Healing.h"
#include "game/LevelSchedule.h"
#include "game/Responses.h"
#include "game/StickerReward.h"
#include "input/MoveCam.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Prefs.h"
#include "platform/core/Random.h"
#include "platform/scene/Physics.h"
#include "platform/scene/Renderers.h"
#include "platform/scene/Tweens.h"
#include "scenes/SceneButtons.h"
#include "ui/MButton.h"

#include <algorithm>
#include <array>

using eng::engine;
using eng::GameObject;
using eng::Vec3;
using game_parts::findAny;
using game_parts::progressKey;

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
    // Alone, the first child stands in the middle of the rug, where the first view is centred;
    // with the second one each has her half of it.
    if (GameObject* girl = findAny("Girl"); girl && !(level.secondCharacter && Girl2)) {
        const Vec3 p = girl->transform().position();
        girl->transform().setPosition({0, p.y, p.z});
    }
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
    for (const game_parts::Face& f : game_parts::kFaces) {
        setSpriteOf(f.mouth, f.happyMouth);
        setSpriteOf(f.brows, f.happyBrows);
    }
    if (NextBtn) {
        NextBtn->setAlpha(1);
        if (auto* bc = NextBtn->gameObject().getComponent<eng::BoxCollider2D>()) bc->setEnabled(true);
    }
    // The plasters go quickly: the arms go up for the cheer.
    if (GameObject* holder = engine().find("plastriki")) eng::tween::alpha(*holder, 0, 0.3f);
    scenes::playSound("finishsnd2");
    if (answers_) answers_->levelHealed();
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
