#include "AdsFixture.h"

#include "ads/HouseAd.h"
#include "ads/HouseAdService.h"
#include "game/Game.h"
#include "scenes/MFinishLvl.h"
#include "ui/MButton.h"

namespace {

class GameAdsTest : public AdsFixture {
  protected:
    /// The first level with the house advertisement shown over it (its close button not yet).
    HouseAdService* gameUnderAnAdvertisement() {
        auto svc = std::make_unique<HouseAdService>();
        HouseAdService* house = svc.get();
        eng::ads::setService(std::move(svc));
        engine().prefs().setInt("CurLvl", 0);
        EXPECT_TRUE(driver->load("Game"));
        driver->frames(2);
        house->initialise(AdsScript::gameId(), false);
        seconds(HouseAdService::kReadyDelay + 0.1f);
        house->show(HouseAdService::kPlacement);
        driver->frames(1);
        return house;
    }
};

// The game scene switches the advertisement's object on for level indices 6, 9, 12, ...
TEST_F(GameAdsTest, TheGameSceneRunsTheScriptOnEveryThirdLevelFromSixOn) {
    struct Case {
        int level;
        bool runs;
    } cases[] = {{5, false}, {6, true}, {7, false}, {8, false}, {9, true}, {12, true}};
    for (const Case& c : cases) {
        FakeAds* ads = installFake();
        ads->readyFrom = 0;
        engine().prefs().setInt("CurLvl", c.level);
        ASSERT_TRUE(driver->load("Game")) << c.level;
        driver->frames(2);
        eng::GameObject* obj = nullptr;
        for (eng::GameObject* o : engine().allObjects())
            if (o->name() == "ADS") obj = o;
        ASSERT_NE(obj, nullptr) << c.level;
        ASSERT_NE(obj->getComponent<AdsScript>(), nullptr) << c.level;
        EXPECT_EQ(obj->activeSelf(), c.runs) << c.level;
        EXPECT_EQ(ads->shows.size(), c.runs ? 1u : 0u) << c.level;
    }
    // Once per load: loading the level again starts it again.
    FakeAds* ads = installFake();
    ads->readyFrom = 0;
    engine().prefs().setInt("CurLvl", 6);
    for (int load = 0; load < 2; ++load) {
        ASSERT_TRUE(driver->load("Game"));
        driver->frames(2);
    }
    EXPECT_EQ(ads->shows.size(), 2u);
}

TEST_F(GameAdsTest, BackKeyDuringAnAdvertisementOpensNoPausePopup) {
    HouseAdService* house = gameUnderAnAdvertisement();
    ASSERT_NE(house->overlay(), nullptr);
    driver->back();
    driver->frames(1);
    EXPECT_FALSE(MPopup::shown());
    house->overlay()->close();
    driver->frames(1);
    driver->back();
    driver->frames(1);
    EXPECT_TRUE(MPopup::shown());
}

// A popup that opens while the advertisement is up lies under it, as it draws: the advertisement
// keeps the touches until it is closed, then the popup has them.
TEST_F(GameAdsTest, APopupThatOpensDuringAnAdvertisementWaitsUnderIt) {
    HouseAdService* house = gameUnderAnAdvertisement();
    HouseAd* ad = house->overlay();
    ASSERT_NE(ad, nullptr);
    Game::instance()->showFinishLvl();
    driver->frames(2);
    ASSERT_TRUE(MPopup::shown());
    seconds(ad->closeDelay + 0.1f);
    ASSERT_TRUE(ad->closeShown());
    driver->tap(screenOf(ad->closeBtn->gameObject()));
    driver->frames(1);
    EXPECT_EQ(house->overlay(), nullptr) << "the close button under the popup took no tap";
    auto* popup = engine().findObjectOfType<MFinishLvl>();
    ASSERT_NE(popup, nullptr);
    ASSERT_NE(popup->menuBtn, nullptr);
    driver->tap(screenOf(popup->menuBtn->gameObject()));
    driver->frames(1);
    EXPECT_EQ(engine().sceneName(), "Menu");
}

} // namespace
