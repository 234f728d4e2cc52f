// The game scene at every shape of screen and in every language, through its states (the first
// level with one child; a level with both, the tray closed and open, an instrument in hand, the
// level healed) and its overlays (the three popups, the advertisement, the parental gate): no two
// controls overlap; no control lies on a character or on the day badge; every text stays inside
// the picture it is written on; nothing a tap triggers lies within the bottom 4 % of the screen,
// where a palm rests; and an overlay's cover and background take the whole screen. Then the rules
// of the play field: every injury on its child's drawn pixels and apart from every other at every
// level of the schedule, large enough on a phone at every shape; the day badge clear of the
// children; the tray's tools centred on it; no control on the children's injury area; and a
// popup's first frame its finished look.
#include "GameFixture.h"

#include "ads/HouseAdService.h"
#include "data/Languages.h"
#include "game/Healing.h"
#include "platform/scene/Drawing.h"
#include "platform/scene/Overlay.h"
#include "scenes/ParentalGate.h"
#include "support/BuildSpeed.h"
#include "support/Layout.h"
#include "support/Overlay.h"
#include "ui/MLabel.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <optional>

namespace {

// The frames a popup takes to come in (its bounce), at 60 a second.
constexpr int kPopupInFrames = static_cast<int>(MPopup::kEntranceSeconds * 60.f) + 1;

namespace lay = testsupport::layout;

bool within(const eng::GameObject& o, const eng::GameObject& root) {
    for (const eng::Transform* t = &o.transform(); t; t = t->parent())
        if (&t->gameObject() == &root) return true;
    return false;
}

class GameLayoutTest : public GameFixture {
  protected:
    /// What the player can see and tap now: the topmost overlay's objects while one is up, else
    /// the scene's.
    bool inView(const eng::GameObject& o) const {
        if (!o.activeInHierarchy() || o.isDestroyed()) return false;
        if (eng::Overlay* top = eng::Overlay::top()) return within(o, top->gameObject());
        for (const eng::Transform* t = &o.transform(); t; t = t->parent())
            if (t->gameObject().getComponent<eng::Overlay>()) return false;
        return true;
    }
    /// The tap areas of the buttons in view (a control switched off still shows and takes room).
    std::vector<std::pair<const eng::BoxCollider2D*, lay::Box>> controls() const {
        std::vector<std::pair<const eng::BoxCollider2D*, lay::Box>> out;
        for (eng::BoxCollider2D* c : driver->engine().findObjectsOfType<eng::BoxCollider2D>())
            if (c->enabled() && inView(c->gameObject()) && c->gameObject().getComponent<MButton>())
                out.push_back({c, lay::tapBox(*c)});
        return out;
    }
    /// The picture a text is written on: its nearest drawn ancestor, or, when its parent draws
    /// nothing itself, the pictures beside it (a pill made of pieces).
    static bool pictureUnder(const eng::GameObject& text, lay::Box& out) {
        const eng::Transform* parent = text.transform().parent();
        if (!parent) return false;
        if (!parent->gameObject().getComponent<eng::SpriteRenderer>()) {
            bool any = false;
            for (const eng::Transform* s : parent->children()) {
                auto* r = s->gameObject().getComponent<eng::SpriteRenderer>();
                if (!r || !s->gameObject().activeInHierarchy()) continue;
                const lay::Box b = lay::pictureBox(*r);
                out =
                    any ? lay::unite(out, b) : lay::Box{parent->gameObject().name(), b.x0, b.y0, b.x1, b.y1};
                any = true;
            }
            if (any) return true;
        }
        for (const eng::Transform* t = parent; t; t = t->parent())
            if (auto* r = t->gameObject().getComponent<eng::SpriteRenderer>()) {
                out = lay::pictureBox(*r);
                return true;
            }
        return false;
    }

    /// Every rule on what shows now; `least` controls are expected (fewer: the state is not the one
    /// meant).
    void check(const std::string& shape, const std::string& lang, const std::string& state, size_t least) {
        const float W = static_cast<float>(engine().screenWidth()),
                    H = static_cast<float>(engine().screenHeight());
        auto add = [&](const char* rule, const std::string& what, const std::string& example = {}) {
            breaks.add(rule, shape, lang, state, what, example);
        };
        const auto taps = controls();
        eng::Overlay* top = eng::Overlay::top();
        // In landscape the zoom buttons are away (pinch and the wheel zoom there).
        if (!top && W > H) least -= 2;
        if (taps.size() < least) add("fewer controls than the state has", std::to_string(taps.size()));
        for (size_t i = 0; i < taps.size(); ++i) {
            const lay::Box& a = taps[i].second;
            for (size_t j = i + 1; j < taps.size(); ++j)
                if (lay::overlap(a, taps[j].second))
                    add("two controls overlap", a.name + " / " + taps[j].second.name,
                        a.str() + " " + taps[j].second.str());
            if (a.y0 < 0.04f * H - lay::kTol)
                add("a control reaches into the bottom 4 %", a.name,
                    a.str() + " strip to " + std::to_string(std::lround(0.04f * H)));
            if (top) continue;
            const auto [lo, hi] = lay::worldRect(*taps[i].first);
            if (characters.covers(lo, hi))
                add("a control covers a character", a.name, a.str() + " " + characters.hit);
            if (eng::GameObject* badge = find("DayBadge"))
                if (const lay::Box b = lay::pictureBox(*badge->getComponent<eng::RenderComponent>());
                    lay::overlap(a, b))
                    add("a control covers the day badge", a.name, a.str() + " " + b.str());
        }
        // Texts on their pictures: the world's texts, and the day counter drawn on the screen.
        for (eng::TextMesh* t : engine().findObjectsOfType<eng::TextMesh>()) {
            if (!t->enabled() || t->text.empty() || !inView(t->gameObject())) continue;
            lay::Box on;
            const lay::Box tb = lay::inked(*t);
            if (!pictureUnder(t->gameObject(), on))
                add("a text sits on no picture", tb.name, tb.str());
            else if (!lay::inside(tb, on))
                add("a text leaves its picture", tb.name + " on " + on.name,
                    "\"" + t->text + "\" " + tb.str() + " " + on.str());
        }
        if (!top && game()->LevelTxt && game()->LevelTxt->enabled() && !game()->LevelTxt->text.empty()) {
            const lay::Box tb = lay::inked(lay::screenTextBox(*game()->LevelTxt, W, H),
                                           game()->LevelTxt->text, eng::textFace());
            eng::GameObject* badge = find("DayBadge");
            if (!badge) {
                add("a text sits on no picture", tb.name, tb.str());
            } else if (const lay::Box b = lay::pictureBox(*badge->getComponent<eng::RenderComponent>());
                       !lay::inside(tb, b)) {
                add("a text leaves its picture", tb.name + " on " + b.name,
                    "\"" + game()->LevelTxt->text + "\" " + tb.str() + " " + b.str());
            }
        }
        if (!top) return;
        // The overlay takes the whole screen: its cover takes every touch, a backdrop hides the game.
        const std::string overlayName = top->gameObject().name();
        if (!top->cover || !lay::coversScreen(lay::tapBox(*top->cover), W, H))
            add("an overlay's cover leaves part of the screen", overlayName,
                top->cover ? lay::tapBox(*top->cover).str() : "no cover");
        bool backdrop = false;
        for (eng::SpriteRenderer* r : engine().findObjectsOfType<eng::SpriteRenderer>())
            if (r->enabled() && inView(r->gameObject()) && !r->gameObject().getComponent<MButton>() &&
                lay::coversScreen(lay::pictureBox(*r), W, H))
                backdrop = true;
        if (!backdrop) add("an overlay's background leaves part of the screen", overlayName);
    }
    /// A fresh game of the shape, its class-wide state forgotten, with the tray on the left for a
    /// left-handed child or on the right: the shape's name for the messages.
    std::string reboot(const lay::Shape& sh, bool leftHanded = false) {
        driver.reset();
        resetGameState();
        boot(sh.w, sh.h);
        engine().prefs().setInt("leftHanded", leftHanded ? 1 : 0);
        return lay::nameOf(sh) + (leftHanded ? " left-handed" : "");
    }
    /// Every shape with the right hand's tray and with the left hand's.
    static std::vector<std::pair<lay::Shape, bool>> shapesAndHands() {
        std::vector<std::pair<lay::Shape, bool>> out;
        for (const lay::Shape& sh : lay::kShapes)
            for (bool left : {false, true})
                out.emplace_back(sh, left);
        return out;
    }
    /// At every shape and hand, each of `levels` after a second of play, with the tray closed and
    /// open: `rule(shape, state)`.
    void eachPlayField(std::initializer_list<int> levels,
                       const std::function<void(const std::string&, const std::string&)>& rule) {
        for (const auto& [sh, left] : shapesAndHands()) {
            const std::string shape = reboot(sh, left);
            for (int level : levels) {
                startLevel(level, sh.w, sh.h);
                seconds(1);
                const std::string at = "level " + std::to_string(level) + ", ";
                rule(shape, at + "tray closed");
                openTray();
                rule(shape, at + "tray open");
            }
        }
    }
    void closeTop() {
        if (eng::Overlay* top = eng::Overlay::top()) engine().destroy(top->gameObject());
        frames(1);
    }

    lay::Breaks breaks;
    lay::CharacterPixels characters;
};

TEST_F(GameLayoutTest, EveryStateAndOverlayAtEveryShapeInEveryLanguage) {
    const auto& langs = data::languages();
    size_t states = 0, pass = 0;
    for (const auto& [sh, left] : shapesAndHands()) {
        const std::string shape = reboot(sh, left);
        const size_t turn = pass++ / 2;
        for (size_t langIndex = 0; langIndex < langs.size(); ++langIndex) {
            // The slow build takes each language at some of the shapes, with one hand's tray at
            // one of them and the other's at the next.
            if (!testsupport::runsHere(langIndex, turn) ||
                (testsupport::kSlowBuild &&
                 (langIndex / testsupport::kSlowShare + turn) % 2 != (left ? 1u : 0u)))
                continue;
            const data::Language& l = langs[langIndex];
            const std::string lang(l.code);
            SCOPED_TRACE(shape + " " + lang);
            engine().prefs().setString("language", lang);
            if (MApplication::exists()) MApplication::instance().chooseLanguage(lang);
            // The first level: one child, alone in the middle of the view, and one instrument.
            startLevel(0, sh.w, sh.h);
            frames(2);
            openTray();
            frames(1);
            check(shape, lang, "first level, tray open", 7);
            // Both characters, all four instruments, and no advertisement of its own.
            startLevel(17, sh.w, sh.h);
            frames(2);
            check(shape, lang, "tray closed", 8);
            openTray();
            frames(1);
            check(shape, lang, "tray open", 12);
            takeTool(0);
            frames(1);
            ASSERT_NE(game()->instrument, nullptr);
            check(shape, lang, "instrument taken", 12);
            // Healed: one damage left, and its last point (the strokes are tested elsewhere).
            clearDamages();
            place(0, 35, 1);
            game()->addHealPoint();
            ASSERT_TRUE(game()->LevelFinished);
            seconds(1.f);
            check(shape, lang, "healed", 9);
            game()->showPause();
            frames(2 + kPopupInFrames); // measured once it has come in
            check(shape, lang, "pause", 3);
            closeTop();
            game()->showFinishLvl();
            frames(2 + kPopupInFrames); // measured once it has come in
            check(shape, lang, "level finished", 3);
            closeTop();
            game()->showFinish(data::Localization::getText("win"));
            frames(2 + kPopupInFrames); // measured once it has come in
            check(shape, lang, "finish", 3);
            closeTop();
            // The house advertisement as the service shows it, its close button out.
            auto svc = std::make_unique<HouseAdService>();
            HouseAdService* house = svc.get();
            eng::ads::setService(std::move(svc));
            house->initialise("0000000", false);
            driver->frames(2, HouseAdService::kReadyDelay);
            house->show(HouseAdService::kPlacement);
            frames(1);
            ASSERT_NE(house->overlay(), nullptr);
            driver->frames(2, house->overlay()->closeDelay);
            ASSERT_TRUE(house->overlay()->closeShown());
            check(shape, lang, "advertisement", 2);
            house->overlay()->close();
            frames(1);
            eng::ads::setService(nullptr);
            // The gate with a digit typed, so that its answer and its OK key show.
            ParentalGate* gate = ParentalGate::open({});
            ASSERT_NE(gate, nullptr);
            frames(1);
            gate->type(gate->answer() % 10);
            frames(1);
            check(shape, lang, "parental gate", 12);
            closeTop();
            states += 10;
        }
    }
    breaks.report(langs.size());
    size_t cases = 0;
    for (size_t shapeIndex = 0; shapeIndex < std::size(lay::kShapes); ++shapeIndex)
        for (size_t langIndex = 0; langIndex < langs.size(); ++langIndex)
            cases += testsupport::runsHere(langIndex, shapeIndex) ? 1 : 0;
    // Each hand at every case, or in the slow build one hand at each.
    EXPECT_EQ(states, cases * 10 * (testsupport::kSlowBuild ? 1 : 2));
}

// ---------------------------------------------------------------- the play field

/// What a placed injury draws (world units): the union of its pictures' pixels at least
/// `minAlpha` opaque (its soft halo counts as part of the blob a child sees).
std::optional<eng::Bounds> injuryBox(lay::DrawnPixels& px, const eng::GameObject& damage,
                                     int minAlpha = 100) {
    std::optional<eng::Bounds> out;
    std::vector<const eng::GameObject*> todo{&damage};
    while (!todo.empty()) {
        const eng::GameObject* o = todo.back();
        todo.pop_back();
        if (!o->activeInHierarchy()) continue;
        if (auto* sr = o->getComponent<eng::SpriteRenderer>(); sr && sr->enabled())
            if (auto b = px.box(*sr, minAlpha)) {
                if (!out) {
                    out = b;
                } else {
                    out->min = {std::min(out->min.x, b->min.x), std::min(out->min.y, b->min.y), 0};
                    out->max = {std::max(out->max.x, b->max.x), std::max(out->max.y, b->max.y), 0};
                }
            }
        for (const eng::Transform* c : o->transform().children())
            todo.push_back(&c->gameObject());
    }
    return out;
}

const char* childOf(const eng::GameObject& damage) {
    for (const eng::Transform* t = &damage.transform(); t; t = t->parent())
        if (t->gameObject().name() == "Girl" || t->gameObject().name() == "Girl2")
            return t->gameObject().name() == "Girl" ? "Girl" : "Girl2";
    return nullptr;
}

// Every level 0 to 60 and a sample of the endless ones, from several seeds (GAME_LAYOUT_SEED=N
// replays one): each injury's middle and the core around it lie on its own child's drawn
// pixels, and no two injuries' blobs (drawn pixels, halo included) overlap. The levels whose placement had to
// change what the schedule asked for (fewer spots, points moved into staged injuries, the second child called
// in) are printed.
TEST_F(GameLayoutTest, InjuriesOnTheirChildAndApartAtEveryLevel) {
    std::vector<int> levels;
    for (int l = 0; l <= 60; l += lay::kSanitized ? 3 : 1)
        levels.push_back(l);
    for (int l : {61, 77, 100, 143, 250, 999, 9998})
        levels.push_back(l);
    std::vector<unsigned> seeds{1u, 2u, 3u};
    if (lay::kSanitized) seeds = {1u};
    if (const char* e = std::getenv("GAME_LAYOUT_SEED")) seeds = {static_cast<unsigned>(std::atoi(e))};
    lay::DrawnPixels px;
    size_t checked = 0;
    std::map<int, std::string> changed;
    for (unsigned seed : seeds)
        for (int level : levels) {
            const std::string state = "level " + std::to_string(level) + " seed " + std::to_string(seed);
            reboot({1280, 720});
            eng::random::seed(seed * 1000u + static_cast<unsigned>(level));
            startLevel(level);
            frames(1);
            const auto placed = damages();
            if (placed.empty()) breaks.add("a level without injuries", "-", "-", state, "none");
            std::vector<std::pair<const eng::GameObject*, eng::Bounds>> boxes;
            for (const eng::GameObject* d : placed) {
                const char* child = childOf(*d);
                const auto box = injuryBox(px, *d);
                if (!child || !box) {
                    breaks.add("an injury draws nothing or belongs to no child", "-", "-", state, d->name());
                    continue;
                }
                // The middle and a core around it, a fifth of its size across (the side of the
                // square of its box's area, as a long cut is measured too).
                const float core = 0.2f * std::sqrt(box->size().x * box->size().y);
                const eng::Vec3 c = d->transform().position(), half{core, core, 0};
                const std::string anchor = d->transform().parent()->gameObject().name();
                for (const eng::Vec3 p : {c, c + eng::Vec3{half.x, 0, 0}, c - eng::Vec3{half.x, 0, 0},
                                          c + eng::Vec3{0, half.y, 0}, c - eng::Vec3{0, half.y, 0}})
                    if (!characters.on(child, p)) {
                        breaks.add("an injury lies off its child's drawn pixels", "-", "-", state, anchor,
                                   d->name() + " at " + std::to_string(p.x) + "," + std::to_string(p.y));
                        break;
                    }
                boxes.push_back({d, *box});
            }
            for (size_t i = 0; i < boxes.size(); ++i)
                for (size_t j = i + 1; j < boxes.size(); ++j) {
                    // As blobs: a circle each as large as the square of its box's area.
                    const eng::Bounds &a = boxes[i].second, &b = boxes[j].second;
                    const float ra = std::sqrt(a.size().x * a.size().y) / 2,
                                rb = std::sqrt(b.size().x * b.size().y) / 2;
                    if ((a.center() - b.center()).length() < ra + rb - 0.01f)
                        breaks.add("two injuries overlap", "-", "-", state,
                                   std::string(childOf(*boxes[i].first)) + " / " + childOf(*boxes[j].first),
                                   boxes[i].first->name() + " on " +
                                       boxes[i].first->transform().parent()->gameObject().name() + ", " +
                                       boxes[j].first->name() + " on " +
                                       boxes[j].first->transform().parent()->gameObject().name() + ": " +
                                       std::to_string((a.center() - b.center()).length()) + " apart, radii " +
                                       std::to_string(ra) + " " + std::to_string(rb));
                }
            if (const Game::Placement& pl = game()->placement; seed == seeds.front() && pl.changed())
                changed[level] = pl.describe();
            ++checked;
        }
    for (const auto& [level, what] : changed)
        std::printf("level %d: %s\n", level, what.c_str());
    breaks.report(0);
    EXPECT_EQ(checked, levels.size() * seeds.size());
}

// At the view a level starts with, every kind of injury is at least 6 mm across (the side of the
// square of its drawn box's area) on a 6.5" phone of the shape, with one child and with two.
TEST_F(GameLayoutTest, InjuriesLargeEnoughOnAPhoneAtEveryShape) {
    lay::DrawnPixels px;
    for (const lay::Shape& sh : lay::kShapes) {
        const std::string shape = lay::nameOf(sh);
        for (int level : {0, 30}) {
            reboot(sh);
            startLevel(level, sh.w, sh.h);
            seconds(2);
            eng::Camera* cam = eng::Camera::main();
            ASSERT_NE(cam, nullptr);
            const float pxPerUnit = static_cast<float>(sh.h) / (2 * cam->orthographicSize);
            const float least = 6.f * lay::pxPerMmOnPhone(sh);
            // Each kind alone, spread over the anchors, so that no other injury covers part of it
            // however many kinds the scene has.
            const int kinds = static_cast<int>(game()->TypeDamage.size());
            for (int k = 0; k < kinds; ++k) {
                clearDamages();
                place(k, (k * 3) % game()->countDots, 1);
                for (const eng::GameObject* d : damages()) {
                    const auto box = injuryBox(px, *d);
                    if (!box) continue;
                    const float across = std::sqrt(box->size().x * box->size().y) * pxPerUnit;
                    if (across < least - lay::kTol)
                        breaks.add("an injury is smaller than 6 mm on a 6.5\" phone", shape, "-",
                                   level == 0 ? "one child" : "two children", d->name(),
                                   std::to_string(std::lround(across)) + " px of " +
                                       std::to_string(std::lround(least)));
                }
            }
        }
    }
    breaks.report(0);
}

// The day badge (its drawn pixels) covers no pixel of a child, with one child and with two,
// tray closed and open: over the heads in landscape, under the top row in portrait.
TEST_F(GameLayoutTest, DayBadgeClearOfTheChildren) {
    lay::DrawnPixels px;
    eachPlayField({0, 17}, [&](const std::string& shape, const std::string& state) {
        eng::GameObject* badge = find("DayBadge");
        ASSERT_NE(badge, nullptr);
        const auto box = px.box(*badge->getComponent<eng::SpriteRenderer>(), 100);
        if (box && characters.covers(box->min, box->max))
            breaks.add("the day badge covers a child", shape, "-", state, characters.hit,
                       lay::screenBox("DayBadge", *box).str());
    });
    breaks.report(0);
}

// In portrait the controls along the top are one row: a line across the screen goes through every
// control in the top half, with one child (six controls) and with both (eight).
TEST_F(GameLayoutTest, PortraitTopControlsInOneRow) {
    eachPlayField({0, 17}, [&](const std::string& shape, const std::string& state) {
        const float H = static_cast<float>(engine().screenHeight());
        if (H <= static_cast<float>(engine().screenWidth())) return;
        float lowestTop = 1e9f, highestBottom = -1e9f;
        std::string low, high;
        for (const auto& [c, box] : controls()) {
            if ((box.y0 + box.y1) / 2 < H / 2) continue;
            if (box.y1 < lowestTop) lowestTop = box.y1, low = box.str();
            if (box.y0 > highestBottom) highestBottom = box.y0, high = box.str();
        }
        if (highestBottom >= lowestTop)
            breaks.add("the top controls are more than one row", shape, "-", state, "top row",
                       high + " over " + low);
    });
    breaks.report(0);
}

// With one child she stands in the middle of the view and of the rug at every shape: no half of
// the room left empty beside her.
TEST_F(GameLayoutTest, OneChildCentred) {
    eachPlayField({0}, [&](const std::string& shape, const std::string& state) {
        const float W = static_cast<float>(engine().screenWidth());
        const eng::GameObject* girl = find("Girl");
        ASSERT_NE(girl, nullptr);
        const float x = eng::Camera::main()->worldToScreenPoint(girl->transform().position()).x;
        const float rug = eng::Camera::main()->worldToScreenPoint({0, 0, 0}).x;
        if (std::abs(x - W / 2) > 0.01f * W || std::abs(x - rug) > 0.01f * W)
            breaks.add("one child off the middle", shape, "-", state, "Girl",
                       "at " + std::to_string(std::lround(x)) + " px, the view's middle " +
                           std::to_string(std::lround(W / 2)) + ", the rug's " +
                           std::to_string(std::lround(rug)));
    });
    breaks.report(0);
}

// The tools the tray offers sit centred on it: one, two or three tools in the middle of where
// the four sit, along the tray's row (portrait) or column (landscape). The bag button is on the
// side of the child's hand, and so is the tray's column in landscape.
TEST_F(GameLayoutTest, TrayToolsCentred) {
    for (const auto& [sh, left] : shapesAndHands()) {
        const std::string shape = reboot(sh, left);
        const bool portrait = sh.h > sh.w;
        // (clang 14 cannot capture a structured binding: the two by value)
        auto onItsSide = [&, left = left, width = sh.w](const lay::Box& b) {
            if (((b.x0 + b.x1) / 2 < static_cast<float>(width) / 2) != left)
                breaks.add("a control is off the hand's side", shape, "-", "level 17", b.name, b.str());
        };
        auto middle = [&](bool& any) {
            lay::Box u;
            any = false;
            for (eng::GameObject* b : game()->btns)
                if (b && b->activeInHierarchy()) {
                    const lay::Box t = lay::tapBox(*b->getComponent<eng::BoxCollider2D>());
                    u = any ? lay::unite(u, t) : t;
                    any = true;
                }
            return portrait ? (u.x0 + u.x1) / 2 : (u.y0 + u.y1) / 2;
        };
        bool any = false;
        startLevel(17, sh.w, sh.h);
        frames(2);
        openTray();
        const float four = middle(any);
        ASSERT_TRUE(any);
        onItsSide(lay::tapBox(*engine().find("moveBtn")->getComponent<eng::BoxCollider2D>()));
        if (!portrait) onItsSide(lay::tapBox(*game()->btns[0]->getComponent<eng::BoxCollider2D>()));
        for (int level : {0, 1, 2}) {
            startLevel(level, sh.w, sh.h);
            frames(2);
            openTray();
            const float here = middle(any);
            ASSERT_TRUE(any);
            const float slack = 0.01f * static_cast<float>(std::max(sh.w, sh.h));
            if (std::abs(here - four) > slack)
                breaks.add("the tray's tools are off its middle", shape, "-",
                           "level " + std::to_string(level), std::to_string(level + 1) + " tools",
                           "middle " + std::to_string(std::lround(here)) + " px, the four's " +
                               std::to_string(std::lround(four)));
        }
    }
    breaks.report(0);
}

/// What the open tray's panel draws (screen pixels): the union of its pieces that show.
std::optional<lay::Box> trayPanel(lay::DrawnPixels& px) {
    std::optional<lay::Box> out;
    eng::GameObject* panel = eng::engine().find("TrayPanel");
    if (!panel) return out;
    for (eng::Transform* t : panel->transform().children())
        if (auto* sr = t->gameObject().getComponent<eng::SpriteRenderer>();
            sr && t->gameObject().activeInHierarchy())
            if (const auto b = px.box(*sr, 100)) {
                const lay::Box sb = lay::screenBox("TrayPanel", *b);
                out = out ? lay::unite(*out, sb) : sb;
            }
    return out;
}

// The open tray stands on its panel, every tool on offer inside it; the closed tray shows none;
// and in landscape neither the panel nor a tool lies on the duck on the shelf, at the first view
// of every shape and hand.
TEST_F(GameLayoutTest, TrayPanelHoldsItsToolsClearOfTheDuck) {
    lay::DrawnPixels px;
    for (const auto& [sh, left] : shapesAndHands()) {
        const std::string shape = reboot(sh, left);
        for (int level : {0, 2, 17}) {
            startLevel(level, sh.w, sh.h);
            seconds(1);
            const std::string state = "level " + std::to_string(level);
            if (trayPanel(px))
                breaks.add("a panel shows with the tray closed", shape, "-", state, "TrayPanel");
            openTray();
            frames(1);
            const auto panel = trayPanel(px);
            if (!panel) {
                breaks.add("the open tray has no panel", shape, "-", state, "TrayPanel");
                continue;
            }
            for (eng::GameObject* b : game()->btns)
                if (b && b->activeInHierarchy())
                    if (const lay::Box t = lay::tapBox(*b->getComponent<eng::BoxCollider2D>());
                        !lay::inside(t, *panel))
                        breaks.add("a tool off the tray's panel", shape, "-", state, t.name,
                                   t.str() + " " + panel->str());
            if (sh.w < sh.h) continue;
            eng::GameObject* duck = find("Duck");
            ASSERT_NE(duck, nullptr);
            const auto d = px.box(*duck->getComponent<eng::SpriteRenderer>(), 100);
            ASSERT_TRUE(d);
            const lay::Box db = lay::screenBox("Duck", *d);
            if (lay::overlap(db, *panel))
                breaks.add("the tray hides the duck", shape, "-", state, "TrayPanel",
                           panel->str() + " " + db.str());
        }
    }
    breaks.report(0);
}

// The tray has room for one instrument more than the table holds, at every shape and hand: the
// scene's last slot copied as one more, every slot on offer, laid out apart, on the panel, inside
// the screen and above its bottom strip, clear of every other control.
TEST_F(GameLayoutTest, TrayLaysOutOneToolMore) {
    lay::DrawnPixels px;
    const size_t want = healing::kInstruments.size() + 1;
    const std::string state = std::to_string(want) + " tools";
    for (const auto& [sh, left] : shapesAndHands()) {
        const std::string shape = reboot(sh, left);
        startLevel(17, sh.w, sh.h);
        seconds(1);
        ASSERT_EQ(game()->btns.size(), healing::kInstruments.size()) << "a tray button for every instrument";
        eng::GameObject* last = game()->btns.back();
        eng::GameObject* more = engine().instantiate(*last, last->transform().parent());
        more->setName("Tool" + std::to_string(want) + "Btn");
        game()->btns.push_back(more);
        openTray();
        for (eng::GameObject* b : game()->btns)
            b->setActive(true);
        game()->resizeUpdate(moveCam()->ortografic);
        frames(1);
        const float W = static_cast<float>(sh.w), H = static_cast<float>(sh.h);
        const auto panel = trayPanel(px);
        std::vector<lay::Box> tools;
        for (eng::GameObject* b : game()->btns)
            if (b && b->activeInHierarchy())
                tools.push_back(lay::tapBox(*b->getComponent<eng::BoxCollider2D>()));
        if (tools.size() != want)
            breaks.add("not every tool shows", shape, "-", state, std::to_string(tools.size()));
        for (size_t i = 0; i < tools.size(); ++i) {
            const lay::Box& t = tools[i];
            if (!lay::inside(t, {"screen", 0, 0.04f * H, W, H}))
                breaks.add("a tool off the screen or in its bottom strip", shape, "-", state, t.name,
                           t.str());
            if (!panel || !lay::inside(t, *panel))
                breaks.add("a tool off the tray's panel", shape, "-", state, t.name, t.str());
            for (size_t j = i + 1; j < tools.size(); ++j)
                if (lay::overlap(t, tools[j]))
                    breaks.add("two tools overlap", shape, "-", state, t.name + " / " + tools[j].name);
            for (const auto& [c, box] : controls())
                if (std::find(game()->btns.begin(), game()->btns.end(), &c->gameObject()) ==
                        game()->btns.end() &&
                    lay::overlap(t, box))
                    breaks.add("a tool overlaps another control", shape, "-", state,
                               t.name + " / " + box.name, t.str() + " " + box.str());
        }
    }
    breaks.report(0);
}

// No control lies on the children's injury area: the box of their anchors, grown by half an
// injury, from the shoulders to the feet and from the one child's outer arm to the other's.
TEST_F(GameLayoutTest, NoControlOnTheInjuryArea) {
    eachPlayField({0, 30}, [&](const std::string& shape, const std::string& state) {
        eng::Vec3 lo{1e9f, 1e9f, 0}, hi{-1e9f, -1e9f, 0};
        for (int i = 0; i < game()->countDots; ++i) {
            const eng::Vec3 p = game()->AllDots[static_cast<size_t>(i)]->transform().position();
            lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), 0};
            hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), 0};
        }
        const float r = Game::kDamageReach;
        const lay::Box area = lay::screenBox("injury area", lo - eng::Vec3{r, r, 0}, hi + eng::Vec3{r, r, 0});
        for (const auto& [c, box] : controls())
            if (lay::overlap(box, area))
                breaks.add("a control lies on the injury area", shape, "-", state, box.name,
                           box.str() + " " + area.str());
    });
    breaks.report(0);
}

// ---------------------------------------------------------------- the zoomed-out room

// The room's floor is one pattern of planks from wall to wall: every row of the floor clear of
// the rug and the plant repeats itself one plank's length along, so that no zoomed-out view shows
// a seam where the middle of the room meets the rest of it.
TEST_F(GameLayoutTest, TheFloorIsOnePatternFromWallToWall) {
    reboot({1280, 720});
    startLevel(17);
    frames(1);
    auto* room = find("Back")->getComponent<eng::SpriteRenderer>();
    ASSERT_TRUE(room && room->sprite());
    const eng::SurfacePtr px = room->sprite().sprite->texture()->rasterize(1.f);
    // In the picture's own pixels: planks 120 long, the floor from row 670 to the bottom, the
    // plant's pot down to row 676, the rug over rows 718 to 822.
    ASSERT_TRUE(px && px->w == 1500 && px->h == 1180);
    auto rgba = [&](int x, int y) {
        std::array<Uint8, 4> c{};
        SDL_GetRGBA(reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(px->pixels) + y * px->pitch)[x],
                    px->format, &c[0], &c[1], &c[2], &c[3]);
        return c;
    };
    constexpr int kPlank = 120;
    for (const auto& [from, to] : {std::pair{680, 716}, std::pair{826, 1179}})
        for (int y = from; y <= to; ++y)
            for (int x = 0; x + kPlank < px->w; ++x) {
                const auto a = rgba(x, y), b = rgba(x + kPlank, y);
                for (size_t i = 0; i < 4; ++i)
                    if (std::abs(a[i] - b[i]) > 2) {
                        breaks.add("the floor's planks break", "-", "-", "the room picture",
                                   "row " + std::to_string(y),
                                   "pixel " + std::to_string(x) + " differs from " +
                                       std::to_string(x + kPlank));
                        x = px->w; // one break a row
                        break;
                    }
            }
    breaks.report(0);
}

// Zoomed out as a healed level leaves it, at every shape, with one child and with two: the view
// shows only the room, and the picture on the wall whole or not at all.
TEST_F(GameLayoutTest, HealedViewShowsTheWallPictureWholeOrNotAtAll) {
    lay::DrawnPixels px;
    for (const lay::Shape& sh : lay::kShapes)
        for (int level : {0, 17}) {
            const std::string shape = reboot(sh);
            startLevel(level, sh.w, sh.h);
            frames(2);
            clearDamages();
            place(0, 35, 1);
            game()->addHealPoint();
            ASSERT_TRUE(game()->LevelFinished);
            seconds(2.5f); // the zoom-out and the glide settle
            const std::string state = "level " + std::to_string(level) + " healed";
            const eng::Rect v = eng::cameraView();
            const eng::Vec3 ld = game()->PointLD, ru = game()->PointRU;
            if (v.x < ld.x - 1e-3f || v.xMax() > ru.x + 1e-3f || v.y < ld.y - 1e-3f ||
                v.yMax() > ru.y + 1e-3f)
                breaks.add("the view leaves the room", shape, "-", state, "view");
            eng::GameObject* picture = find("WallPicture");
            ASSERT_NE(picture, nullptr);
            const auto b = px.box(*picture->getComponent<eng::SpriteRenderer>(), 100);
            ASSERT_TRUE(b);
            const bool whole =
                b->min.x >= v.x && b->max.x <= v.xMax() && b->min.y >= v.y && b->max.y <= v.yMax();
            const bool away =
                b->max.x <= v.x || b->min.x >= v.xMax() || b->max.y <= v.y || b->min.y >= v.yMax();
            if (!whole && !away)
                breaks.add("the wall picture is cut at the view's edge", shape, "-", state, "WallPicture",
                           "picture x " + std::to_string(b->min.x) + ".." + std::to_string(b->max.x) +
                               ", view x " + std::to_string(v.x) + ".." + std::to_string(v.xMax()));
        }
    breaks.report(0);
}

// A popup opened late in a frame (the next-level button's delayed opener, the back key's pause)
// shows its finished look in its first frame: the same text and text size as in its tenth, the
// day badge hidden with its number, and the camera where it stays; the game's own next button
// does not show under it.
TEST_F(GameLayoutTest, PopupFirstFrameIsItsFinishedLook) {
    struct Look {
        std::string text;
        float size = 0;
        bool badge = false;
        bool next = false; // the game's next button draws
        float zoom = 0;
        eng::Vec3 at{};
        bool operator==(const Look& o) const {
            auto near = [](float a, float b) { return std::abs(a - b) < 1e-3f; };
            // The label is fitted again at each step of the popup's bounce in: the same size up to
            // the rounding of that fit.
            const bool sameSize = std::abs(size - o.size) <= 1e-4f * std::max(size, o.size);
            return text == o.text && sameSize && badge == o.badge && near(zoom, o.zoom) &&
                   near(at.x, o.at.x) && near(at.y, o.at.y);
        }
    };
    auto look = [this] {
        Look l;
        for (MPopup* p : engine().findObjectsOfType<MPopup>())
            if (eng::TextMesh* t = p->label ? p->label->textMesh() : nullptr) {
                l.text = t->text;
                l.size = t->characterSize;
            }
        if (eng::GameObject* b = find("DayBadge"))
            l.badge = b->getComponent<eng::RenderComponent>()->enabled();
        l.next = game()->NextBtn->gameObject().getComponent<eng::RenderComponent>()->enabled();
        l.zoom = eng::Camera::main()->orthographicSize;
        l.at = eng::Camera::main()->transform().position();
        return l;
    };
    const std::vector<lay::Shape> shapes = lay::kSanitized
                                               ? std::vector<lay::Shape>{{720, 1280}}
                                               : std::vector<lay::Shape>{{1280, 720}, {720, 1280}};
    for (const lay::Shape& sh : shapes) {
        const std::string shape = lay::nameOf(sh);
        reboot(sh);
        for (const data::Language& l : data::languages()) {
            const std::string lang(l.code);
            engine().prefs().setString("language", lang);
            if (MApplication::exists()) MApplication::instance().chooseLanguage(lang);
            for (const char* popup : {"level finished", "pause"}) {
                startLevel(17, sh.w, sh.h);
                frames(2);
                if (std::string(popup) == "level finished") {
                    // Healed and zoomed out to both children, as the next button finds it.
                    clearDamages();
                    place(0, 35, 1);
                    game()->addHealPoint();
                    seconds(1.5f);
                    game()->Invoke("showFinishLvl", 0.01f);
                    ASSERT_TRUE(driver->until([] { return MPopup::shown(); }, 10));
                } else {
                    driver->back();
                    ASSERT_TRUE(MPopup::shown());
                }
                const Look first = look();
                frames(9);
                const Look tenth = look();
                if (first.next || tenth.next)
                    breaks.add("the game's next button shows under a popup", shape, lang, popup, "NextBtn");
                if (!(first == tenth))
                    breaks.add("a popup's first frame differs from its tenth", shape, lang, popup,
                               first.text != tenth.text     ? "text"
                               : first.size != tenth.size   ? "text size"
                               : first.badge != tenth.badge ? "day badge"
                                                            : "camera",
                               "\"" + first.text + "\" " + std::to_string(first.size) + " badge " +
                                   std::to_string(first.badge) + " zoom " + std::to_string(first.zoom) +
                                   " / \"" + tenth.text + "\" " + std::to_string(tenth.size) + " badge " +
                                   std::to_string(tenth.badge) + " zoom " + std::to_string(tenth.zoom));
                closeTop();
            }
        }
    }
    breaks.report(data::languages().size());
}

} // namespace
