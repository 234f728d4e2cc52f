#include "ScreenFixture.h"
#include "scenes/Menu.h"
#include "scenes/ParentalGate.h"
#include "ui/MButton.h"

namespace {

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
};

// Only the right answer opens the store page, once; every other way out leaves it closed.
TEST_F(GateTest, OnlyTheRightAnswerOpensTheStorePage) {
    enum class Way { Right, Wrong, CloseButton, BackKey };
    struct Case {
        const char* what;
        Way way;
        int w, h;
    } cases[] = {
        {"right answer", Way::Right, 1280, 720}, {"right answer, portrait", Way::Right, 720, 1280},
        {"wrong answer", Way::Wrong, 1280, 720}, {"close button", Way::CloseButton, 1280, 720},
        {"back key", Way::BackKey, 1280, 720},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ParentalGate* gate = openGate(c.w, c.h);
        ASSERT_TRUE(gate);
        EXPECT_TRUE(urls.empty()); // the store button alone opens nothing
        EXPECT_GE(gate->a, 3);
        EXPECT_LE(gate->b, 9);
        switch (c.way) {
        case Way::Right:
            typeNumber(gate->answer());
            break;
        case Way::Wrong:
            typeNumber(gate->answer() + 1);
            break;
        case Way::CloseButton:
            typeNumber(gate->answer()); // typed, but never confirmed
            tap("CloseBtn");
            break;
        case Way::BackKey:
            typeNumber(gate->answer());
            driver->back();
            break;
        }
        if (c.way == Way::Right || c.way == Way::Wrong) tap("OkBtn");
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

TEST_F(GateTest, TypingStopsAtTwoDigitsAndOkWithNothingTypedWaits) {
    ParentalGate* gate = openGate();
    ASSERT_TRUE(gate);
    tap("OkBtn");
    EXPECT_TRUE(ParentalGate::isOpen());
    // A child pressing keys at random: the third digit is ignored, so a right answer typed
    // after a wrong start cannot slip through as its tail.
    typeNumber(gate->answer() + 100);
    EXPECT_EQ(gate->typed, std::to_string(gate->answer() + 100).substr(0, 2));
    tap("OkBtn");
    driver->frames(2);
    EXPECT_FALSE(ParentalGate::isOpen());
    EXPECT_TRUE(urls.empty());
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

} // namespace
