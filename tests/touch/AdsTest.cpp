#include "AdsFixture.h"
#include "ads/AdsScript.h"
#include "ads/HouseAd.h"
#include "ads/HouseAdService.h"
#include "platform/render/Text.h"
#include "platform/scene/Drawing.h"
#include "scenes/ParentalGate.h"
#include "ui/MButton.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

class AdsTest : public AdsFixture {};

// The interstitial comes between levels: from the level's first frame until its first touch, never
// under a finger and never while game time stands, once at most, so never in the middle of play.
TEST_F(AdsTest, TheAdvertisementShowsOnlyBeforeTheLevelsFirstTouchAndNeverUnderAFinger) {
    constexpr float kNone = -1;
    // Moments are seconds of real time from the level's first frame; each action comes before
    // the frame of its moment.
    struct Case {
        const char* name;
        float readyAfter; // game time
        float touchAt;    // a tap of this level
        float heldUntil;  // a finger down since before the level, lifted then
        float pausedUntil;
        float shownAt;
    } cases[] = {
        {"ready at the first frame", 0, kNone, kNone, kNone, 0},
        {"ready after 1.5 s", 1.5f, kNone, kNone, kNone, 1.5f},
        {"ready after 12 s", 12, kNone, kNone, kNone, 12},
        {"touched before it is ready", 1.5f, 1, kNone, kNone, kNone},
        {"touched in the second frame", 0.5f, 0.25f, kNone, kNone, kNone},
        {"a finger held on from the scene before", 0, kNone, 1, kNone, 1},
        {"a finger held on, then the level's touch", 2.5f, 2, 1, kNone, kNone},
        {"game time stands from the start", 0, kNone, kNone, 3, 3},
        {"never ready", 1e6f, kNone, kNone, kNone, kNone},
    };
    const eng::Vec2 finger{300, 300};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeAds* ads = installFake();
        alignTime(0.25f);
        ads->readyFrom = engine().time() + 0.25f + c.readyAfter; // the component starts in the next frame
        if (c.heldUntil != kNone) driver->press(finger);
        if (c.pausedUntil != kNone) MApplication::instance().setPause(true);
        AdsScript* s = script();
        float shown = kNone;
        // About 400 s, longer than any wait between two offers, in steps of 0.25 s.
        for (int step = 0; step < 1600; ++step) {
            const float t = static_cast<float>(step) * 0.25f;
            if (c.heldUntil == t) driver->release(finger);
            if (c.touchAt == t) driver->press(finger);
            if (c.touchAt + 0.25f == t) driver->release(finger);
            if (c.pausedUntil == t) MApplication::instance().setPause(false);
            driver->frames(1, 0.25f);
            if (shown == kNone && !ads->shows.empty()) shown = t;
        }
        EXPECT_EQ(shown, c.shownAt);
        EXPECT_LE(ads->shows.size(), 1u) << "once at most";
        EXPECT_EQ(s->waiting(), c.shownAt == kNone && c.touchAt == kNone) << "stops at a touch or a show";
        EXPECT_EQ(ads->inits, 0);
        for (const std::string& p : ads->placements)
            EXPECT_TRUE(p == "video" || p == "show video") << p;
        engine().destroyImmediate(s->gameObject());
        MApplication::instance().setPause(false);
    }
}

TEST_F(AdsTest, StartInitialisesOnlyAServiceThatIsNotAndStopsWhileItStaysSo) {
    struct Case {
        const char* name;
        bool initialised, takesEffect, showing;
        int inits;
        bool asks;
    } cases[] = {{"initialised", true, true, false, 0, true},
                 {"initialises at once", false, true, false, 1, true},
                 // Start asks once; while the service is still starting nothing is asked of it.
                 {"initialisation pending", false, false, false, 1, false},
                 {"already showing", true, true, true, 0, false}};
    for (const Case& c : cases) {
        FakeAds* ads = installFake();
        ads->initialised = c.initialised;
        ads->initialiseTakesEffect = c.takesEffect;
        ads->showing = c.showing;
        AdsScript* s = script();
        seconds(10);
        EXPECT_EQ(ads->inits, c.inits) << c.name;
        EXPECT_EQ(!ads->queries.empty(), c.asks) << c.name;
        EXPECT_TRUE(ads->shows.empty()) << c.name;
        if (c.inits > 0) {
            EXPECT_EQ(ads->initId, AdsScript::gameId()) << c.name;
            EXPECT_FALSE(ads->initTestMode) << c.name;
        }
        engine().destroyImmediate(s->gameObject());
    }
    const std::string id = AdsScript::gameId();
    EXPECT_EQ(id.size(), 7u);
    EXPECT_TRUE(std::all_of(id.begin(), id.end(), [](char ch) { return ch >= '0' && ch <= '9'; })) << id;
}

TEST(AdsBuild, WithoutAdvertisingTheScriptDoesNothing) {
    if (AdsScript::adsEnabled()) GTEST_SKIP() << "advertising is on in this build";
    eng::log::setEcho(false);
    eng::Driver driver;
    auto fake = std::make_unique<FakeAds>();
    FakeAds* ads = fake.get();
    ads->initialised = false;
    eng::ads::setService(std::move(fake));
    driver.engine().createObject("ADS")->addComponent<AdsScript>();
    driver.frames(600, 0.1f);
    EXPECT_EQ(ads->inits, 0);
    EXPECT_TRUE(ads->queries.empty());
    eng::ads::setService(nullptr);
    eng::log::setEcho(true);
}

// ---- The house advertisement ----

// The house service and its interstitial work whatever the build setting; only the script obeys it.
class HouseAdTest : public TouchFixture {
  protected:
    HouseAdService* installHouse() {
        auto svc = std::make_unique<HouseAdService>();
        HouseAdService* raw = svc.get();
        eng::ads::setService(std::move(svc));
        return raw;
    }
    /// A shown interstitial.
    HouseAd* showAd() {
        HouseAdService* svc = installHouse();
        svc->initialise(AdsScript::gameId(), false);
        seconds(HouseAdService::kReadyDelay + 0.1f);
        EXPECT_TRUE(svc->isReady("video"));
        svc->show("video");
        driver->frames(1);
        EXPECT_TRUE(svc->isShowing());
        return svc->overlay();
    }
    /// Does the topmost collider at a screen point belong to the interstitial?
    static bool adTakes(eng::Vec2 screen) {
        eng::Collider2D* c = eng::physics2d::topmostAtScreen(screen);
        for (const eng::Transform* t = c ? &c->transform() : nullptr; t; t = t->parent())
            if (t->gameObject().getComponent<HouseAd>()) return true;
        return false;
    }
    void screenSize(int w, int h) {
        driver->resize(w, h);
        MApplication::instance().resize(3.6f);
        driver->frames(1);
    }
    /// A game button below, counting its clicks.
    MButton* gameButton() {
        eng::GameObject* o = pictureObject("PlayBtn", "img/ui/btn_play");
        o->getComponent<eng::SpriteRenderer>()->setSortingLayerName("ui");
        o->addComponent<eng::BoxCollider2D>();
        auto* b = o->addComponent<MButton>();
        b->onClick = [this](MButton&) { ++gameClicks; };
        driver->frames(1);
        return b;
    }
    int gameClicks = 0;
};

// Armed at any moment of a game's clock, it is not ready before its delay has elapsed: at 600
// frame times of 60 frames a second, and at larger times where a float's steps are coarse.
TEST_F(HouseAdTest, VideoIsNeverReadyBeforeItsDelayWhateverTheClock) {
    int early = 0;
    std::string first;
    auto check = [&](float from) {
        HouseAdService svc;
        svc.initialise("1234567", false);
        if (svc.isReady("video")) {
            ++early;
            if (first.empty()) first = std::to_string(from);
        }
    };
    for (int i = 0; i < 600; ++i) {
        check(engine().time());
        driver->frames(1);
    }
    for (float dt : {0.6f, 7.3f, 91.1f}) {
        driver->frames(1, dt);
        check(engine().time());
    }
    EXPECT_EQ(early, 0) << "ready at once when armed at " << first;
}

TEST_F(HouseAdTest, VideoIsReadyTwoSecondsOfGameTimeAfterInitialisation) {
    HouseAdService* svc = installHouse();
    EXPECT_FALSE(svc->isInitialized());
    EXPECT_FALSE(svc->isReady("video"));
    svc->initialise("1234567", true);
    EXPECT_TRUE(svc->isInitialized());
    EXPECT_EQ(svc->gameId(), "1234567");
    EXPECT_TRUE(svc->testMode());
    struct Step {
        float wait;
        bool paused;
        bool video, other;
    } steps[] = {{1.5f, false, false, false},
                 {5, true, false, false}, // paused: game time stands
                 {0.4f, false, false, false},
                 {0.2f, false, true, false}};
    for (const Step& s : steps) {
        MApplication::instance().setPause(s.paused);
        seconds(s.wait);
        EXPECT_EQ(svc->isReady("video"), s.video) << engine().time();
        EXPECT_EQ(svc->isReady("banner"), s.other) << engine().time();
    }
    MApplication::instance().setPause(false);
    // Showing what is not ready is refused.
    eng::log::Capture log;
    svc->show("banner");
    EXPECT_FALSE(svc->isShowing());
    EXPECT_TRUE(log.contains("not ready", eng::LogLevel::Error));

    // An advertisement left up is never covered by a second one, however long it stays.
    svc->show("video");
    ASSERT_TRUE(svc->isShowing());
    seconds(2 * HouseAdService::kReadyDelay + 1);
    EXPECT_FALSE(svc->isReady("video"));
    svc->show("video");
    EXPECT_EQ(engine().findObjectsOfType<HouseAd>(true).size(), 1u);
}

// At every shape of screen (and back to the first): the picture for the shape covers the view,
// what matters on it (the hopping berry, the basket) shows whole, apart, and clear of the close
// button and the tags, and the close button is whole in the top-right corner.
TEST_F(HouseAdTest, FillsTheWholeViewInEveryShapeOfScreenWithWhatMattersWhole) {
    struct Case {
        int w, h;
    } cases[] = {{1280, 720}, {1024, 768}, {1280, 800},  {2340, 1080}, {2520, 1080},
                 {768, 1024}, {720, 1280}, {1080, 2340}, {1280, 720}};
    HouseAd* ad = showAd();
    ASSERT_NE(ad, nullptr);
    ASSERT_TRUE(ad->berry && ad->basket);
    seconds(ad->closeDelay + 0.1f);
    ASSERT_TRUE(ad->closeShown());
    struct Box {
        eng::Vec2 lo, hi;
        bool apart(const Box& o) const {
            return hi.x <= o.lo.x || o.hi.x <= lo.x || hi.y <= o.lo.y || o.hi.y <= lo.y;
        }
    };
    const auto box = [&](const eng::GameObject& o) {
        const eng::Bounds b = o.getComponent<eng::RenderComponent>()->bounds();
        return Box{screenOf(b.min), screenOf(b.max)};
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        screenSize(c.w, c.h);
        // Over the game the view is panned: everything follows it.
        eng::Transform& cam = eng::Camera::main()->transform();
        cam.setPosition({cam.position().x + 1.7f, cam.position().y - 0.9f, cam.position().z});
        driver->frames(2);
        const float w = static_cast<float>(c.w), h = static_cast<float>(c.h);
        EXPECT_EQ(ad->portraitShown(), c.h > c.w);
        for (eng::Vec2 p : {eng::Vec2{2, 2}, eng::Vec2{w - 2, 2}, eng::Vec2{2, h - 2},
                            eng::Vec2{w - 2, h - 2}, eng::Vec2{w / 2, h / 2}})
            EXPECT_TRUE(adTakes(p)) << " at " << p.x << "," << p.y;
        // The picture fills the screen: no bars of the game beside or above it.
        const eng::Bounds pb = ad->picture->renderer()->bounds();
        const eng::Vec2 lo = screenOf(pb.min), hi = screenOf(pb.max);
        EXPECT_LE(lo.x, 0.5f);
        EXPECT_LE(lo.y, 0.5f);
        EXPECT_GE(hi.x, w - 0.5f);
        EXPECT_GE(hi.y, h - 0.5f);
        // Cut on one axis only, keeping its proportions; a tap anywhere on it away from the
        // buttons lands on it (and would open the store's gate), but for the palm's strip along
        // the bottom edge and the strip of the tags and the close button along the top.
        EXPECT_TRUE(hi.x - lo.x < w + 1 || hi.y - lo.y < h + 1);
        const Box close = box(ad->closeBtn->gameObject());
        for (eng::Vec2 p :
             {eng::Vec2{w / 2, 0.05f * h}, eng::Vec2{0.03f * w, h / 2}, eng::Vec2{0.97f * w, h / 2}})
            EXPECT_EQ(eng::physics2d::topmostAtScreen(p), ad->picture->collider2D())
                << " at " << p.x << "," << p.y;
        for (eng::Vec2 p :
             {eng::Vec2{w / 2, 0.03f * h}, eng::Vec2{close.lo.x - 4, (close.lo.y + close.hi.y) / 2}})
            EXPECT_NE(eng::physics2d::topmostAtScreen(p), ad->picture->collider2D())
                << " at " << p.x << "," << p.y;
        // The close button stays whole inside the top-right corner, large enough for a child,
        // far from the bottom of the screen.
        EXPECT_LE(close.hi.x, w);
        EXPECT_LE(close.hi.y, h);
        EXPECT_GT(close.lo.x, w / 2);
        EXPECT_GT(close.lo.y, h / 2);
        EXPECT_GE((close.hi.x - close.lo.x) / MApplication::instance().scaleFactor, 89.5f); // 90, rounded
        EXPECT_EQ(eng::physics2d::topmostAtScreen((close.lo + close.hi) * 0.5f), ad->closeBtn->collider2D());
        std::vector<Box> tags;
        for (const std::vector<eng::GameObject*>* pill : {&ad->labelPill, &ad->namePill})
            for (const eng::GameObject* piece : *pill)
                tags.push_back(box(*piece));
        for (const Box& t : tags)
            EXPECT_TRUE(t.lo.x >= 0 && t.lo.y >= 0 && t.hi.x <= w && t.hi.y <= h)
                << "a tag off the screen: " << t.lo.x << "," << t.lo.y << " to " << t.hi.x << "," << t.hi.y;
        // The berry through one whole hop, and the basket: whole on the screen, apart.
        for (int i = 0; i < 8; ++i) {
            driver->frames(1, ad->bouncePeriod / 8);
            const Box berry = box(*ad->berry), basket = box(*ad->basket);
            for (const auto& [name, b] : {std::pair{"berry", berry}, std::pair{"basket", basket}}) {
                EXPECT_TRUE(b.lo.x >= 0 && b.lo.y >= 0 && b.hi.x <= w && b.hi.y <= h)
                    << name << " " << b.lo.x << "," << b.lo.y << " to " << b.hi.x << "," << b.hi.y;
                EXPECT_TRUE(b.apart(close)) << name << " under the close button";
                for (const Box& t : tags)
                    EXPECT_TRUE(b.apart(t))
                        << name << " under a tag " << b.lo.x << "," << b.lo.y << " " << b.hi.x << ","
                        << b.hi.y << " tag " << t.lo.x << "," << t.lo.y << " " << t.hi.x << "," << t.hi.y;
            }
            EXPECT_TRUE(berry.apart(basket));
        }
    }
}

TEST_F(HouseAdTest, CloseButtonComesAfterThreeRealSecondsAndGivesTheGameItsInputBack) {
    MButton* below = gameButton();
    const eng::Vec2 at = screenOf(below->gameObject());
    driver->tap(at);
    ASSERT_EQ(gameClicks, 1);
    // Screen texts draw over every picture: the game's are hidden while the interstitial is up.
    auto* dayText = engine().createObject("LevelTxt")->addComponent<eng::UIText>();
    auto* offText = engine().createObject("Hint")->addComponent<eng::UIText>();
    offText->setEnabled(false);

    HouseAd* ad = showAd();
    ASSERT_NE(ad, nullptr);
    EXPECT_FALSE(dayText->enabled());
    auto* svc = static_cast<HouseAdService*>(eng::ads::service());
    MApplication::instance().setPause(true); // something below holds the game still
    driver->tap(at);
    EXPECT_EQ(gameClicks, 1);
    if (ParentalGate* gate = ParentalGate::current()) gate->close(); // the tap hit the picture
    driver->frames(1);
    seconds(ad->closeDelay - 0.3f);
    EXPECT_FALSE(ad->closeShown());
    seconds(0.4f);
    ASSERT_TRUE(ad->closeShown());

    driver->tap(screenOf(ad->closeBtn->gameObject()));
    EXPECT_FALSE(svc->isShowing());
    EXPECT_EQ(svc->overlay(), nullptr);
    EXPECT_TRUE(dayText->enabled());
    EXPECT_FALSE(offText->enabled()); // it was off before
    MApplication::instance().setPause(false);
    driver->tap(at);
    EXPECT_EQ(gameClicks, 2);
    EXPECT_FALSE(ParentalGate::isOpen());
}

TEST_F(HouseAdTest, TheStorePageOpensOnlyThroughTheParentalGate) {
    std::vector<std::string> urls;
    engine().setUrlHandler([&](const std::string& u) { urls.push_back(u); });
    HouseAd* ad = showAd();
    ASSERT_NE(ad, nullptr);
    const eng::Vec2 picture = screenOf(ad->picture->gameObject()) + eng::Vec2{-200, -150};
    auto typeAnswer = [&](int value) {
        for (char digit : std::to_string(value))
            ASSERT_TRUE(driver->tapObject(std::string("Key") + digit)) << digit;
        ASSERT_TRUE(driver->tapObject("OkBtn"));
    };
    struct Attempt {
        const char* name;
        int delta; // added to the right answer of the last step; 0 passes
        size_t urls;
    } attempts[] = {{"closed", -1, 0}, {"wrong answer", 1, 0}, {"right answers", 0, 1}};
    for (const Attempt& a : attempts) {
        driver->tap(picture);
        ParentalGate* gate = ParentalGate::current();
        ASSERT_NE(gate, nullptr) << a.name;
        EXPECT_TRUE(urls.empty()) << a.name;
        if (a.delta < 0) {
            ASSERT_TRUE(driver->tapObject("CloseBtn"));
        } else {
            while (gate->step() + 1 < gate->steps)
                typeAnswer(gate->answer());
            typeAnswer(gate->answer() + a.delta);
        }
        if (a.delta > 0) { // a wrong answer holds the gate in its cool-down; the back key leaves
            EXPECT_TRUE(gate->coolingDown()) << a.name;
            driver->back();
        }
        driver->frames(1);
        EXPECT_FALSE(ParentalGate::isOpen()) << a.name;
        EXPECT_EQ(urls.size(), a.urls) << a.name;
    }
    ASSERT_EQ(urls.size(), 1u);
    EXPECT_EQ(urls[0], "market://details?id=com.brenvolk.Quillaberry");
    EXPECT_TRUE(eng::ads::service()->isShowing()); // the interstitial is still up
}

// The advertisement says what it is in every language: the label shows the table's word for an
// advertisement in the game's own language and face (never the key, never another language's
// word), the game's name under it, both whole on dark-on-light or light-on-dark pills in the
// view's top-left corner, clear of the close button, at every shape of screen.
TEST_F(HouseAdTest, TheAdLabelSaysSoInEveryLanguageInTheTopLeftCorner) {
    const std::map<std::string, std::string> known{
        {"en", "Ad"}, {"ru", "Реклама"}, {"jp", "広告"}, {"kr", "광고"}};
    const auto& table = data::Localization::dictionary();
    ASSERT_TRUE(table.has_value());
    const data::Row* row = nullptr;
    for (const data::Row& r : *table)
        if (!r.empty() && r[0] == "ad_label") row = &r;
    ASSERT_NE(row, nullptr) << "no ad_label in the text table";
    eng::FontSet& fonts = eng::drawing::fonts();
    std::set<std::string> words;
    for (const data::Language& lang : data::languages()) {
        const std::string code(lang.code);
        const auto col = static_cast<size_t>(lang.column);
        SCOPED_TRACE(code);
        data::Localization::use(lang);
        HouseAd* ad = showAd();
        ASSERT_NE(ad, nullptr);
        ASSERT_TRUE(ad->labelText && ad->nameText);
        const std::string& word = ad->labelText->text;
        ASSERT_LT(col, row->size());
        EXPECT_EQ(word, (*row)[col]);
        EXPECT_NE(word, "ad_label");
        EXPECT_FALSE(word.empty());
        if (known.count(code)) {
            EXPECT_EQ(word, known.at(code));
        }
        words.insert(word);
        // Drawn in the game's face for this language, which has every glyph of it.
        EXPECT_FALSE(ad->labelText->face.has_value());
        if (fonts.has(lang.face)) {
            EXPECT_TRUE(fonts.covers(word, lang.face)) << word;
        }
        EXPECT_FALSE(ad->nameText->text.empty());
        EXPECT_GT(ad->labelText->sortingOrder, ad->picture->renderer()->sortingOrder);
        ad->close();
        driver->frames(1);
    }
    EXPECT_GE(words.size(), 10u); // not one language's word everywhere

    // The longest word and a CJK one, on every shape of screen.
    for (const char* code : {"it", "jp"}) {
        ASSERT_TRUE(data::Localization::use(code));
        HouseAd* ad = showAd();
        ASSERT_NE(ad, nullptr);
        seconds(ad->closeDelay + 0.1f);
        ASSERT_TRUE(ad->closeShown());
        for (auto [w, h] : {std::pair{1280, 720}, {720, 1280}, {2400, 1080}, {1024, 768}}) {
            SCOPED_TRACE(std::string(code) + " " + std::to_string(w) + "x" + std::to_string(h));
            screenSize(w, h);
            const auto rect = [&](const eng::RenderComponent& r) {
                const eng::Bounds b = r.bounds();
                return std::pair{screenOf(b.min), screenOf(b.max)};
            };
            const auto [clo, chi] = rect(*ad->closeBtn->renderer());
            for (auto [text, pill] :
                 {std::pair{ad->labelText, &ad->labelPill}, {ad->nameText, &ad->namePill}}) {
                ASSERT_EQ(pill->size(), 3u);
                const auto [tlo, thi] = rect(*text);
                EXPECT_GT(thi.x - tlo.x, 10) << text->text; // drawn, not empty
                eng::Vec2 lo = tlo, hi = thi;
                for (eng::GameObject* piece : *pill) {
                    ASSERT_NE(piece, nullptr);
                    const auto [plo, phi] = rect(*piece->getComponent<eng::SpriteRenderer>());
                    lo = {std::min(lo.x, plo.x), std::min(lo.y, plo.y)};
                    hi = {std::max(hi.x, phi.x), std::max(hi.y, phi.y)};
                }
                // The pill holds its text: the text's box lies within the pill's.
                EXPECT_TRUE(lo.x < tlo.x && hi.x > thi.x) << text->text;
                EXPECT_GE(hi.y - lo.y, (thi.y - tlo.y) * 0.9f) << text->text;
                // Whole in the view, in its top-left quarter, and clear of the close button.
                EXPECT_GE(lo.x, 0) << text->text;
                EXPECT_LE(hi.y, static_cast<float>(h)) << text->text;
                EXPECT_LE(hi.x, static_cast<float>(w) / 2) << text->text;
                EXPECT_GE(lo.y, static_cast<float>(h) / 2) << text->text;
                EXPECT_TRUE(hi.x < clo.x || lo.y > chi.y || hi.y < clo.y) << text->text;
            }
        }
        ad->close();
        driver->frames(1);
        screenSize(1280, 720);
    }
}

TEST_F(HouseAdTest, TheScriptShowsTheHouseAdvertisementWhenItRipens) {
    if (!AdsScript::adsEnabled()) GTEST_SKIP() << "advertising is off in this build";
    engine().createObject("ADS")->addComponent<AdsScript>();
    driver->frames(1);
    auto* svc = dynamic_cast<HouseAdService*>(eng::ads::service());
    ASSERT_NE(svc, nullptr);
    EXPECT_TRUE(svc->isInitialized());
    EXPECT_EQ(svc->gameId(), AdsScript::gameId());
    // Ready 2 s after the service started, on the frame it ripens.
    seconds(HouseAdService::kReadyDelay - 0.1f);
    EXPECT_FALSE(svc->isShowing());
    seconds(0.2f);
    EXPECT_TRUE(svc->isShowing());
    eng::GameObject* overlay = engine().find("HouseAd");
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->getComponent<HouseAd>(), svc->overlay());
    EXPECT_EQ(svc->overlay()->picture->renderer()->sortingLayerName(), "popup");
}

} // namespace
