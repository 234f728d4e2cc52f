#include "ScreenFixture.h"
#include "data/Languages.h"
#include "platform/core/Camera.h"
#include "platform/core/Random.h"
#include "platform/core/Resources.h"
#include "platform/scene/Physics.h"
#include "scenes/Menu.h"
#include "scenes/ParentalGate.h"
#include "support/BuildSpeed.h"
#include "support/Layout.h"
#include "ui/MButton.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

namespace lay = testsupport::layout;

class GateTest : public ScreenFixture {
  protected:
    /// The menu with the gate opened through the store button.
    ParentalGate* openGate(int w = 1280, int h = 720) {
        urls.clear();
        start(w, h, {"Levels", "Settings"});
        EXPECT_TRUE(driver->load("Menu"));
        tap("QuillaberryBtn");
        return ParentalGate::current();
    }
    void typeNumber(int n) {
        for (char d : std::to_string(n))
            tap(std::string("Key") + d);
    }
    /// Types the right answer of every step but the last `leave`, each confirmed.
    void answerSteps(ParentalGate& gate, int leave = 0) {
        const int steps = gate.steps;
        for (int s = gate.step(); s < steps - leave; ++s) {
            typeNumber(gate.answer());
            tap("OkBtn");
            if (s + 1 == steps) return; // passed: the gate is gone
            ASSERT_EQ(gate.step(), s + 1);
        }
    }
    /// Every control of the gate: its keys, OK and close.
    static std::vector<MButton*> controls(const ParentalGate& gate) {
        std::vector<MButton*> all = gate.keys();
        all.push_back(gate.okBtn);
        all.push_back(gate.closeBtn);
        return all;
    }
};

// Only every step answered right opens the store page, once; every other way out leaves it closed.
TEST_F(GateTest, OnlyEveryStepRightOpensTheStorePage) {
    enum class Way { Right, CloseAfterFirst, BackAfterFirst, BackDuringCoolDown };
    struct Case {
        const char* what;
        Way way;
        int w, h;
    } cases[] = {
        {"right answers", Way::Right, 1280, 720},
        {"right answers, portrait", Way::Right, 720, 1280},
        {"close button after the first step", Way::CloseAfterFirst, 1280, 720},
        {"back key after the first step", Way::BackAfterFirst, 1280, 720},
        {"back key during the cool-down", Way::BackDuringCoolDown, 1280, 720},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ParentalGate* gate = openGate(c.w, c.h);
        ASSERT_TRUE(gate);
        ASSERT_GE(gate->steps, 2);
        EXPECT_TRUE(urls.empty()); // the store button alone opens nothing
        switch (c.way) {
        case Way::Right:
            answerSteps(*gate);
            break;
        case Way::CloseAfterFirst:
            answerSteps(*gate, 1);
            typeNumber(gate->answer()); // typed, but never confirmed
            tap("CloseBtn");
            break;
        case Way::BackAfterFirst:
            answerSteps(*gate, 1);
            typeNumber(gate->answer());
            driver->back();
            break;
        case Way::BackDuringCoolDown:
            typeNumber(gate->answer() + 1);
            tap("OkBtn");
            ASSERT_TRUE(gate->coolingDown());
            driver->back();
            break;
        }
        driver->frames(3);
        EXPECT_FALSE(ParentalGate::isOpen());
        EXPECT_EQ(find("ParentalGate"), nullptr);
        const std::vector<std::string> expected =
            c.way == Way::Right ? std::vector<std::string>{Menu::kStoreUrl} : std::vector<std::string>{};
        EXPECT_EQ(urls, expected);
        // The back key closed the gate, not the game.
        EXPECT_FALSE(driver->engine().quitRequested());
        EXPECT_EQ(scene(), "Menu");
        TearDown();
        SetUp();
    }
}

// Leaving during a cool-down (the back key) and opening again does not cut it short: the new
// gate waits out what was left, inert, then is live.
TEST_F(GateTest, TheCoolDownOutlivesItsOpening) {
    ParentalGate* gate = openGate();
    ASSERT_TRUE(gate);
    typeNumber(gate->answer() == 1 ? 2 : 1);
    tap("OkBtn");
    ASSERT_TRUE(gate->coolingDown());
    driver->frames(60); // a second of it
    driver->back();
    driver->frames(2);
    ASSERT_EQ(ParentalGate::current(), nullptr);
    tap("QuillaberryBtn");
    gate = ParentalGate::current();
    ASSERT_TRUE(gate);
    EXPECT_TRUE(gate->coolingDown()) << "live keys at once";
    EXPECT_TRUE(gate->waitBar->activeSelf());
    tap("Key1");
    EXPECT_TRUE(gate->typed.empty());
    driver->frames(static_cast<int>((gate->cooldown - 1.f) * 60) - 30);
    EXPECT_TRUE(gate->coolingDown()) << "what was left is waited out";
    driver->frames(60);
    EXPECT_FALSE(gate->coolingDown());
    typeNumber(gate->answer());
    EXPECT_EQ(gate->typed, std::to_string(gate->answer()));
}

// A wrong answer at the last step: for several seconds every key is grey and does nothing while
// the bar empties; then the first step comes again with all its keys, and only right answers to
// every step pass.
TEST_F(GateTest, AWrongAnswerCoolsDownThenStartsFromTheFirstStep) {
    ParentalGate* gate = openGate();
    ASSERT_TRUE(gate);
    ASSERT_GE(gate->cooldown, 3.f);
    ASSERT_TRUE(gate->waitBar);
    EXPECT_FALSE(gate->waitBar->activeSelf());
    answerSteps(*gate, 1);
    EXPECT_TRUE(find("StepMark1")->getComponent<eng::SpriteRenderer>()->sprite() == gate->stepDone);
    typeNumber(0); // one digit: a key that still worked would add to it
    tap("OkBtn");
    ASSERT_TRUE(gate->coolingDown());
    const std::string shown = gate->question->text;
    EXPECT_TRUE(gate->waitBar->activeSelf());
    const float fullBar = gate->waitFill->transform().localScale().x;
    // Every control, the close key too, greyed and inert for the whole cool-down.
    for (float t = 0; t < gate->cooldown - 0.5f; t += 0.5f) {
        for (MButton* b : controls(*gate)) {
            EXPECT_LT(b->renderer()->materialColor.a, 1.f) << b->name();
            driver->tap(driver->screenOf(b->gameObject()));
        }
        gate->type(1); // and what the keys call refuses too
        gate->submit();
        ASSERT_EQ(ParentalGate::current(), gate) << t;
        EXPECT_TRUE(gate->coolingDown()) << t;
        EXPECT_EQ(gate->question->text, shown) << t;
        EXPECT_EQ(gate->step(), gate->steps - 1) << t;
        driver->frames(static_cast<int>(0.5f * 60) - 2 * static_cast<int>(controls(*gate).size()));
    }
    EXPECT_LT(gate->waitFill->transform().localScale().x, fullBar); // the bar visibly empties
    EXPECT_TRUE(urls.empty());
    driver->frames(60);
    ASSERT_FALSE(gate->coolingDown());
    EXPECT_FALSE(gate->waitBar->activeSelf());
    EXPECT_EQ(gate->step(), 0);
    EXPECT_TRUE(gate->typed.empty());
    EXPECT_FALSE(find("StepMark1")->getComponent<eng::SpriteRenderer>()->sprite() == gate->stepDone);
    for (MButton* key : gate->keys())
        EXPECT_FLOAT_EQ(key->renderer()->materialColor.a, 1.f) << key->name();
    answerSteps(*gate);
    driver->frames(2);
    EXPECT_FALSE(ParentalGate::isOpen());
    EXPECT_EQ(urls, std::vector<std::string>{Menu::kStoreUrl});
}

TEST_F(GateTest, TypingStopsAtTwoDigitsAndOkWithNothingTypedWaits) {
    ParentalGate* gate = openGate();
    ASSERT_TRUE(gate);
    EXPECT_LT(gate->okBtn->renderer()->materialColor.a, 1.f); // nothing to confirm yet: grey
    tap("OkBtn");
    EXPECT_TRUE(ParentalGate::isOpen());
    EXPECT_FALSE(gate->coolingDown());
    // A child pressing keys at random: the third digit is ignored (the keys grey out), so a
    // right answer typed after a wrong start cannot slip through as its tail.
    typeNumber(gate->answer() + 100);
    EXPECT_EQ(gate->typed, std::to_string(gate->answer() + 100).substr(0, 2));
    EXPECT_LT(gate->keys().front()->renderer()->materialColor.a, 1.f);
    tap("OkBtn");
    driver->frames(2);
    EXPECT_TRUE(gate->coolingDown());
    EXPECT_EQ(gate->step(), 0);
    EXPECT_TRUE(urls.empty());
}

// A template whose numbers make no sense says so in one error line each and gets the gate's own
// values: factors the wrong way round would ask the same question forever, a cool-down below
// its least would let a tapping child try again at once.
TEST_F(GateTest, ATemplateOutOfRangeIsAnErrorLineAndGetsTheDefaults) {
    start(1280, 720, {});
    ASSERT_TRUE(driver->load("Blank"));
    const std::optional<std::string> shipped = eng::resources::loadText("templates/parental_gate");
    ASSERT_TRUE(shipped);
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> edits;
        const char* error;
        float cooldown;
    } cases[] = {
        {"factors the wrong way round",
         {{"\"minFactor\": 3", "\"minFactor\": 9"}, {"\"maxFactor\": 9", "\"maxFactor\": 3"}},
         "factors 9 to 3 are not a range within 1 to 9, using 3 to 9",
         4},
        {"a factor of two digits", {{"\"maxFactor\": 9", "\"maxFactor\": 12"}}, "factors 3 to 12", 4},
        {"a negative cool-down",
         {{"\"cooldown\": 4", "\"cooldown\": -2"}},
         "cool-down -2.000000 s out of",
         1},
        {"a cool-down of a blink", {{"\"cooldown\": 4", "\"cooldown\": 0.001"}}, "cool-down 0.001000 s", 1},
        {"the shipped template", {}, nullptr, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string text = *shipped;
        for (const auto& [from, to] : c.edits) {
            ASSERT_NE(text.find(from), std::string::npos) << from;
            text.replace(text.find(from), from.size(), to);
        }
        eng::log::Capture cap;
        eng::GameObject* tpl = eng::scenefile::loadTemplateText(text, "templates/parental_gate");
        ASSERT_TRUE(tpl);
        eng::GameObject* o = driver->engine().instantiate(*tpl);
        auto* gate = o->getComponent<ParentalGate>();
        ASSERT_TRUE(gate);
        if (c.error) {
            ASSERT_EQ(cap.count(eng::LogLevel::Error), 1);
            EXPECT_TRUE(cap.contains(c.error, eng::LogLevel::Error)) << cap.lines().back().text;
        } else {
            EXPECT_EQ(cap.count(eng::LogLevel::Error), 0);
        }
        EXPECT_EQ(gate->minFactor, 3);
        EXPECT_EQ(gate->maxFactor, 9);
        EXPECT_EQ(gate->cooldown, c.cooldown);
        std::set<int> questions;
        for (int i = 0; i < 50; ++i) {
            gate->restart();
            questions.insert(gate->answer());
        }
        EXPECT_GT(questions.size(), 5u) << "the questions vary";
        gate->close();
        driver->frames(1);
    }
}

// Over many openings every factor from 3 to 9 comes up on both sides, at every step, and
// nothing outside that range.
TEST_F(GateTest, BothFactorsCoverTheirWholeRange) {
    start(1280, 720, {});
    ASSERT_TRUE(driver->load("Blank"));
    std::set<int> as, bs;
    for (std::uint32_t seed : {1u, 2u, 3u}) {
        eng::random::seed(seed);
        for (int i = 0; i < 120; ++i) {
            ParentalGate* gate = ParentalGate::open({});
            ASSERT_TRUE(gate) << "seed " << seed;
            while (true) {
                as.insert(gate->a);
                bs.insert(gate->b);
                if (gate->step() + 1 >= gate->steps) break;
                for (char d : std::to_string(gate->answer()))
                    gate->type(d - '0');
                gate->submit();
            }
            gate->close();
            driver->frames(1);
        }
    }
    const std::set<int> full{3, 4, 5, 6, 7, 8, 9};
    EXPECT_EQ(as, full);
    EXPECT_EQ(bs, full);
}

// While the gate is up, nothing of the menu below reacts, wherever the finger lands.
TEST_F(GateTest, TheOpenGateTakesEveryTouch) {
    ParentalGate* gate = openGate();
    ASSERT_TRUE(gate);
    for (const char* name : {"PlayBtn", "SettingsBtn", "QuillaberryBtn"}) {
        SCOPED_TRACE(name);
        MButton* b = on<MButton>(name);
        const float rest = b->scaleX();
        // A pressed menu button shrinks while held; under the gate it stays as it is.
        driver->press(driver->screenOf(*find(name)));
        driver->frames(1);
        EXPECT_FLOAT_EQ(b->scaleX(), rest);
        driver->release(driver->screenOf(*find(name)));
        driver->frames(1);
        EXPECT_EQ(scene(), "Menu");
        EXPECT_EQ(ParentalGate::current(), gate); // still the same gate: no second one either
    }
    EXPECT_TRUE(urls.empty());
    // Once it is closed the menu works again.
    tap("CloseBtn");
    driver->frames(1);
    tap("PlayBtn");
    EXPECT_EQ(scene(), "Levels");
}

/// A renderer's box on the screen, in pixels (y up).
struct ScreenBox {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    float width() const { return x1 - x0; }
    bool inside(const ScreenBox& o) const { return x0 >= o.x0 && x1 <= o.x1 && y0 >= o.y0 && y1 <= o.y1; }
    bool apart(const ScreenBox& o) const { return x1 <= o.x0 || o.x1 <= x0 || y1 <= o.y0 || o.y1 <= y0; }
};
ScreenBox onScreen(const eng::Bounds& b) {
    const eng::Vec2 lo = eng::Camera::main()->worldToScreenPoint(b.min).xy();
    const eng::Vec2 hi = eng::Camera::main()->worldToScreenPoint(b.max).xy();
    return {std::min(lo.x, hi.x), std::min(lo.y, hi.y), std::max(lo.x, hi.x), std::max(lo.y, hi.y)};
}
ScreenBox panelOf(const ParentalGate& gate) {
    return onScreen(gate.gameObject().getComponent<eng::SpriteRenderer>()->bounds());
}

struct Shape {
    int w, h;
};
constexpr Shape kShapes[] = {{1024, 768},  {1280, 800}, {1280, 720}, {2340, 1080},
                             {2520, 1080}, {768, 1024}, {720, 1280}, {1080, 2340}};

// At every shape of screen each key is big enough for an adult's finger: a share of the screen's
// shorter side, a larger one in portrait (about 9 mm on a phone), where the panel has the
// screen's width to itself. Every control lies whole inside the panel, apart from the others, on
// the screen and above its bottom 4 % (where a phone's own gesture bar lives).
TEST_F(GateTest, EveryControlIsBigWholeAndApartInsideThePanelAtEveryShape) {
    for (const Shape s : kShapes) {
        const float w = static_cast<float>(s.w), h = static_cast<float>(s.h);
        const bool portrait = s.h > s.w;
        SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
        ParentalGate* gate = openGate(s.w, s.h);
        ASSERT_TRUE(gate);
        driver->frames(2);
        ASSERT_EQ(gate->keys().size(), 10u);
        EXPECT_EQ(gate->portraitShown(), portrait);
        const ScreenBox panel = panelOf(*gate), screen{0, 0.04f * h, w, h};
        const std::vector<MButton*> all = controls(*gate);
        for (size_t i = 0; i < all.size(); ++i) {
            const ScreenBox r = onScreen(all[i]->renderer()->bounds());
            EXPECT_TRUE(r.inside(panel)) << all[i]->name();
            EXPECT_TRUE(r.inside(screen)) << all[i]->name();
            for (size_t j = i + 1; j < all.size(); ++j)
                EXPECT_TRUE(r.apart(onScreen(all[j]->renderer()->bounds())))
                    << all[i]->name() << " overlaps " << all[j]->name();
        }
        const float least = (portrait ? 0.15f : 0.12f) * std::min(w, h);
        for (MButton* key : gate->keys())
            EXPECT_GE(onScreen(key->renderer()->bounds()).width(), least) << key->name();
        TearDown();
        SetUp();
    }
}

// Read row by row from the top, the keys are a phone's pad, 1 to 9 and then 0 (three rows and 0
// below in portrait, two rows of five in landscape), a short last row in the middle; each key
// shows its digit and types it.
TEST_F(GateTest, TheKeysAreAPhonesPadAndTypeWhatTheyShow) {
    for (const Shape s : kShapes) {
        SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
        ParentalGate* gate = openGate(s.w, s.h);
        ASSERT_TRUE(gate);
        driver->frames(2);
        struct Key {
            MButton* button;
            float x, y, w;
        };
        std::vector<Key> keys;
        for (MButton* k : gate->keys()) {
            const ScreenBox r = onScreen(k->renderer()->bounds());
            keys.push_back({k, (r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2, r.width()});
        }
        ASSERT_EQ(keys.size(), 10u);
        const float rowTolerance = keys.front().w / 4;
        std::sort(keys.begin(), keys.end(), [&](const Key& a, const Key& b) {
            if (std::abs(a.y - b.y) > rowTolerance) return a.y > b.y; // screen y grows upwards
            return a.x < b.x;
        });
        std::string order, shown;
        for (const Key& k : keys) {
            order += k.button->name().back();
            if (auto* t = k.button->gameObject().getComponentInChildren<eng::TextMesh>(true))
                shown += t->text;
        }
        EXPECT_EQ(order, "1234567890");
        EXPECT_EQ(shown, "1234567890");
        // A short last row sits under the middle of the row above it.
        std::vector<std::vector<float>> rows; // each row's key centres, left to right
        for (std::size_t i = 0; i < keys.size(); ++i) {
            if (i == 0 || std::abs(keys[i].y - keys[i - 1].y) > rowTolerance) rows.emplace_back();
            rows.back().push_back(keys[i].x);
        }
        ASSERT_GE(rows.size(), 2u);
        const auto& last = rows.back();
        const auto& above = rows[rows.size() - 2];
        if (last.size() < above.size()) {
            EXPECT_NEAR((last.front() + last.back()) / 2, (above.front() + above.back()) / 2, rowTolerance);
        }
        for (const Key& k : keys) {
            gate->typed.clear();
            driver->frames(1);
            tap(k.button->name());
            EXPECT_EQ(gate->typed, shown.substr(static_cast<std::size_t>(&k - keys.data()), 1))
                << k.button->name();
        }
        TearDown();
        SetUp();
    }
}

// Turned while it is up, the gate lays itself out again, and a pressed key comes back to the
// size of the layout it is in, not of the one the gate opened in.
TEST_F(GateTest, TurningTheScreenWhileUpKeepsTheKeysOfTheNewLayout) {
    ParentalGate* gate = openGate(1280, 720);
    ASSERT_TRUE(gate);
    for (const Shape s : {Shape{720, 1280}, Shape{1280, 720}}) {
        SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
        driver->resize(s.w, s.h);
        driver->frames(2);
        ASSERT_EQ(gate->portraitShown(), s.h > s.w);
        MButton* key = gate->keys()[0];
        const float before = onScreen(key->renderer()->bounds()).width();
        tap("Key1");
        driver->frames(2);
        EXPECT_NEAR(onScreen(key->renderer()->bounds()).width(), before, 0.5f);
        EXPECT_GE(before, (s.h > s.w ? 0.15f : 0.12f) * static_cast<float>(std::min(s.w, s.h)));
        gate->restart();
    }
    answerSteps(*gate);
    EXPECT_FALSE(ParentalGate::isOpen());
    EXPECT_EQ(urls.size(), 1u);
}

// The title and the longest question fit inside the panel in every language, in both layouts,
// clear of every control and of the step marks.
TEST_F(GateTest, TheTextsFitThePanelInEveryLanguage) {
    for (const Shape s : {Shape{1280, 720}, Shape{720, 1280}, Shape{1080, 2340}})
        for (const data::Language& lang : data::languages()) {
            SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h) + " " + std::string(lang.code));
            start(s.w, s.h, {"Levels", "Settings"});
            ASSERT_TRUE(driver->load("Menu"));
            data::Localization::use(lang);
            tap("QuillaberryBtn");
            ParentalGate* gate = ParentalGate::current();
            ASSERT_TRUE(gate && gate->title && gate->question);
            gate->a = 9;
            gate->b = 9;
            gate->type(8);
            gate->type(1);
            driver->frames(2);
            ASSERT_EQ(gate->title->text, data::Localization::getText("parents"));
            std::vector<ScreenBox> others;
            for (MButton* b : controls(*gate))
                others.push_back(onScreen(b->renderer()->bounds()));
            for (int i = 1; i <= gate->steps; ++i)
                if (eng::GameObject* mark = find("StepMark" + std::to_string(i)))
                    others.push_back(onScreen(mark->getComponent<eng::SpriteRenderer>()->bounds()));
            const ScreenBox panel = panelOf(*gate);
            // Within the panel's frame (the text's box has the line's spacing above the letters).
            const float rim = panel.width() / 40;
            const ScreenBox inner{panel.x0 + rim, panel.y0 + rim, panel.x1 - rim, panel.y1 - rim};
            for (const eng::TextMesh* t : {gate->title, gate->question}) {
                const ScreenBox r = onScreen(t->bounds());
                EXPECT_GT(r.width(), 0) << t->text;
                EXPECT_TRUE(r.inside(inner)) << t->text;
                for (const ScreenBox& o : others)
                    EXPECT_TRUE(r.apart(o)) << t->text;
            }
            TearDown();
            SetUp();
        }
}

// ---- A child tapping at random ----
//
// The tappers (toddler models): every tap at a uniform point of the whole screen, or with even odds
// there or near the middle of one of the gate's controls chosen at random; three touches in ten
// are palms of three to five fingers, which act as their first. Per tap the controls are hit with fixed
// odds (measured below), so the chance that an opening passes follows from the gate's rules:
//   - one step: from nothing typed a digit or close; after one digit a digit, OK or close; after
//     two digits (the keys are grey) only OK or close count;
//   - a wrong answer starts over from the first step after the cool-down (taps do nothing in it);
//   - an opening ends with a pass or with the close key.
// For the shipped gate (three steps) this gives about 1 in 2 to 3 million openings with every
// tap at a uniform point of the whole screen (portrait shapes are the lower figure) and about 1 in
// 8 million with half the taps aimed at the controls; two steps gave 1 in 11,000 to 16,000. The
// model is checked against the real gate on an easy variant whose rate can be measured, palms
// included; it measures 10 to 20 % more passes than the model, well inside the margin above.

struct Odds {
    std::array<double, 10> digit{}; // by digit
    double ok = 0, close = 0;
};

/// Chance of one step ending right, and of it ending with the close key, for the answer `s`.
struct StepOutcome {
    double right = 0, closed = 0;
};
StepOutcome stepOutcome(const Odds& o, const std::string& s) {
    double digits = 0;
    for (double d : o.digit)
        digits += d;
    // Two digits typed: only OK and close count.
    const auto two = [&](const std::string& t) {
        return StepOutcome{t == s ? o.ok / (o.ok + o.close) : 0, o.close / (o.ok + o.close)};
    };
    const auto one = [&](const std::string& t) {
        const double all = digits + o.ok + o.close;
        StepOutcome r{t == s ? o.ok / all : 0, o.close / all};
        for (int d = 0; d < 10; ++d) {
            const StepOutcome next = two(t + static_cast<char>('0' + d));
            r.right += o.digit[static_cast<size_t>(d)] / all * next.right;
            r.closed += o.digit[static_cast<size_t>(d)] / all * next.closed;
        }
        return r;
    };
    const double all = digits + o.close; // OK with nothing typed does nothing
    StepOutcome r{0, o.close / all};
    for (int d = 0; d < 10; ++d) {
        const StepOutcome next = one(std::string(1, static_cast<char>('0' + d)));
        r.right += o.digit[static_cast<size_t>(d)] / all * next.right;
        r.closed += o.digit[static_cast<size_t>(d)] / all * next.closed;
    }
    return r;
}

/// Chance that one opening passes: tries (all steps, fresh numbers each) repeat after every
/// wrong answer until one passes or the close key ends the opening.
double passChance(const Odds& o, int steps, int lo, int hi) {
    double right = 0, closed = 0;
    for (int a = lo; a <= hi; ++a)
        for (int b = lo; b <= hi; ++b) {
            const StepOutcome s = stepOutcome(o, std::to_string(a * b));
            right += s.right;
            closed += s.closed;
        }
    const double n = static_cast<double>((hi - lo + 1) * (hi - lo + 1));
    right /= n;
    closed /= n; // the same for every answer
    double pass = 1, closeInTry = 0;
    for (int i = 0; i < steps; ++i) {
        closeInTry += pass * closed;
        pass *= right;
    }
    return pass / (pass + closeInTry);
}

class GateTapperTest : public GateTest {
  protected:
    // The toddler models: every tap (or palm) at a uniform point of the whole screen, or half of
    // them aimed near the middle of a control chosen at random.
    static constexpr double kWholeScreen = 1.0, kHalfAimed = 0.5;
    double screenShare = kWholeScreen;        // share of taps at a random point of the screen
    static constexpr double kPalmShare = 0.3; // share of touches that are palms

    /// Opens a gate over an empty scene.
    ParentalGate* openBare(int* passes) {
        ParentalGate* gate = ParentalGate::open([passes] { ++*passes; });
        driver->frames(1);
        return gate;
    }
    /// The odds of a tap hitting each control, with every control live (one digit typed):
    /// random points sampled on a grid, plus the share aimed at one of them.
    Odds measure(ParentalGate& gate) {
        gate.type(1);
        driver->frames(1);
        std::map<const eng::Collider2D*, double> hits;
        const float w = static_cast<float>(driver->engine().screenWidth());
        const float h = static_cast<float>(driver->engine().screenHeight());
        // A coarser grid in the slow build: the odds change by far less than the margins.
        const int nx = testsupport::kSlowBuild ? 160 : 320, ny = testsupport::kSlowBuild ? 90 : 180;
        for (int i = 0; i < nx; ++i)
            for (int j = 0; j < ny; ++j)
                ++hits[eng::physics2d::topmostAtScreen(
                    {(static_cast<float>(i) + 0.5f) * w / nx, (static_cast<float>(j) + 0.5f) * h / ny})];
        const std::vector<MButton*> all = controls(gate);
        const auto share = [&](const MButton* b) {
            return screenShare * hits[b->collider2D()] / (nx * ny) +
                   (1 - screenShare) / static_cast<double>(all.size());
        };
        Odds o;
        for (size_t k = 0; k < gate.keys().size(); ++k)
            o.digit[(k + 1) % 10] = share(gate.keys()[k]);
        o.ok = share(gate.okBtn);
        o.close = share(gate.closeBtn);
        gate.restart();
        return o;
    }
    /// Taps until the gate is gone; true when it passed.
    bool tapAway(ParentalGate& gate, const int& passes, std::mt19937& rng) {
        const std::vector<MButton*> all = controls(gate);
        const float w = static_cast<float>(driver->engine().screenWidth());
        const float h = static_cast<float>(driver->engine().screenHeight());
        std::uniform_real_distribution<float> unit(0, 1), jitter(-12, 12);
        std::uniform_int_distribution<size_t> pick(0, all.size() - 1);
        const int before = passes;
        for (int taps = 0; ParentalGate::isOpen() && taps < 10000; ++taps) {
            eng::Vec2 p;
            if (unit(rng) < screenShare)
                p = {unit(rng) * w, unit(rng) * h};
            else
                p = driver->screenOf(all[pick(rng)]->gameObject()) + eng::Vec2{jitter(rng), jitter(rng)};
            if (unit(rng) < kPalmShare) {
                // A palm: three to five fingers at once around the point, the first on it.
                std::uniform_real_distribution<float> spread(-90, 90);
                const int fingers = std::uniform_int_distribution<int>(3, 5)(rng);
                std::vector<eng::Vec2> at{p};
                for (int f = 1; f < fingers; ++f)
                    at.push_back(p + eng::Vec2{spread(rng), spread(rng)});
                for (int f = 0; f < fingers; ++f)
                    driver->engine().input().touchDown(f, at[static_cast<size_t>(f)]);
                driver->frames(1, 0.1f);
                for (int f = fingers - 1; f >= 0; --f)
                    driver->engine().input().touchUp(f, at[static_cast<size_t>(f)]);
                driver->frames(1, 0.1f);
                continue;
            }
            driver->press(p);
            driver->frames(1, 0.1f);
            driver->release(p);
            driver->frames(1, 0.1f);
        }
        EXPECT_FALSE(ParentalGate::isOpen());
        (void)gate;
        return passes > before;
    }
};

// Under both models, at every shape of screen, fewer than one opening in 100,000 passes. A palm
// (three to five fingers at once) acts as its first finger alone (checked below), so the
// whole-screen model covers palms as well.
TEST_F(GateTapperTest, RandomTappingPassesFewerThanOneOpeningInAHundredThousand) {
    for (double share : {kWholeScreen, kHalfAimed})
        for (const lay::Shape& sh : lay::kShapes) {
            start(sh.w, sh.h, {});
            ASSERT_TRUE(driver->load("Blank"));
            screenShare = share;
            int passes = 0;
            ParentalGate* gate = openBare(&passes);
            ASSERT_TRUE(gate);
            const double p = passChance(measure(*gate), gate->steps, gate->minFactor, gate->maxFactor);
            std::printf("[ gate     ] %dx%d, %s: random tapping passes 1 in %.0f openings\n", sh.w, sh.h,
                        share == kWholeScreen ? "whole screen" : "half aimed", 1 / p);
            EXPECT_LT(p, 1e-5) << sh.w << "x" << sh.h << " share " << share;
            gate->close();
            TearDown();
            SetUp();
        }
}

// The real gate, made easy (one step, answers of one digit, a short cool-down), tapped at random
// through whole openings: the measured rate matches the model above, seed by seed.
TEST_F(GateTapperTest, TheModelMatchesRandomTappingOfAnEasyVariant) {
    start(1280, 720, {});
    ASSERT_TRUE(driver->load("Blank"));
    // The slow build plays a thirtieth of the openings there, a check of the real gate under the
    // sanitizers more than of the odds; the model's margin below widens with it.
    const int openings = testsupport::kSlowBuild ? 50 : 1500;
    auto easy = [](ParentalGate& gate) {
        gate.steps = 1;
        gate.minFactor = 1;
        gate.maxFactor = 3;
        gate.cooldown = 0.3f;
    };
    // The odds of a tap are those of the gate and the screen: measured once for every seed.
    int unused = 0;
    ParentalGate* first = openBare(&unused);
    ASSERT_TRUE(first);
    easy(*first);
    const double p = passChance(measure(*first), first->steps, first->minFactor, first->maxFactor);
    first->close();
    driver->frames(1);
    double expectedAll = 0;
    int passedAll = 0;
    std::string perSeed;
    for (std::uint32_t seed : {11u, 12u, 13u, 14u}) {
        eng::random::seed(seed);
        std::mt19937 rng(seed);
        int passes = 0, passed = 0;
        for (int i = 0; i < openings; ++i) {
            ParentalGate* gate = openBare(&passes);
            ASSERT_TRUE(gate) << "seed " << seed;
            easy(*gate);
            gate->restart();
            passed += tapAway(*gate, passes, rng) ? 1 : 0;
            ASSERT_FALSE(HasFailure()) << "seed " << seed << ", opening " << i;
        }
        ASSERT_EQ(passed, passes) << "seed " << seed; // a pass runs the action exactly once
        const double expected = p * openings, sd = std::sqrt(expected * (1 - p));
        perSeed += " seed " + std::to_string(seed) + ": " + std::to_string(passed) + " passes, model " +
                   std::to_string(expected) + ";";
        EXPECT_NEAR(passed, expected, 5 * sd + 1) << "seed " << seed;
        expectedAll += expected;
        passedAll += passed;
    }
    EXPECT_NEAR(passedAll, expectedAll, 4 * std::sqrt(expectedAll)) << perSeed;
    std::printf("[ gate     ] easy variant:%s\n", perSeed.c_str());
}

} // namespace
