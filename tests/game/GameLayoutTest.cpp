// The game scene at every shape of screen and in every language, through its states (the first
// level with one child; a level with both, the tray closed and open, an instrument in hand, the
// level healed) and its overlays (the three popups, the advertisement, the parental gate): no two
// controls overlap; no control lies on a character or on the day badge; every text stays inside
// the picture it is written on; nothing a tap triggers lies within the bottom 4 % of the screen,
// where a palm rests; and an overlay's cover and background take the whole screen.
#include "GameFixture.h"

#include "ads/HouseAdService.h"
#include "data/Languages.h"
#include "platform/scene/Drawing.h"
#include "scenes/ParentalGate.h"
#include "support/Layout.h"
#include "support/Overlay.h"

#include <iterator>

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
        if (taps.size() < least) add("fewer controls than the state has", std::to_string(taps.size()));
        eng::Overlay* top = eng::Overlay::top();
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
    void closeTop() {
        if (eng::Overlay* top = eng::Overlay::top()) engine().destroy(top->gameObject());
        frames(1);
    }

    lay::Breaks breaks;
    lay::CharacterPixels characters;
};

TEST_F(GameLayoutTest, EveryStateAndOverlayAtEveryShapeInEveryLanguage) {
    const auto& langs = data::languages();
    size_t states = 0;
    for (const lay::Shape& sh : lay::kShapes) {
        const std::string shape = lay::nameOf(sh);
        driver.reset();
        resetGameState();
        boot(sh.w, sh.h);
        for (const data::Language& l : langs) {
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
    EXPECT_EQ(states, std::size(lay::kShapes) * langs.size() * 10);
}

} // namespace
