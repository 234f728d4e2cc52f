#include "ScreenFixture.h"
#include "platform/core/Prefs.h"
#include "scenes/Settings.h"
#include "ui/MButton.h"
#include "ui/MLabel.h"
#include "ui/MSlider.h"

namespace {

class MenuSettingsTest : public ScreenFixture {
  protected:
    Settings* openSettings() {
        EXPECT_TRUE(driver->load("Settings"));
        return driver->engine().findObjectOfType<Settings>();
    }
    /// The profile as the next start of the game reads it.
    float stored(const std::string& key) const {
        eng::Prefs onDisk;
        onDisk.open(driver->prefsFolder());
        return onDisk.getFloat(key, -1.f);
    }
    /// Drags from the middle of a slider by `dx` pixels.
    void dragSlider(const std::string& name, float dx) {
        const eng::Vec2 c = driver->screenOf(*find(name));
        driver->drag(c, {c.x + dx, c.y}, 6);
    }
    /// Records whether any button sound played in a frame, up to the end of the scene.
    void listenForSounds() {
        probe([this] { sounded = sounded || playing("UpSnd") || playing("DownSnd"); });
    }
    bool sounded = false;
};

TEST_F(MenuSettingsTest, AFreshInstallShowsBothSwitchesOnWithTheDefaultVolumes) {
    start();
    Settings* s = openSettings();
    ASSERT_TRUE(s && s->sbtn && s->mbtn && s->sslider && s->mslider);
    EXPECT_FLOAT_EQ(s->sbtn->alpha(), 1.f);
    EXPECT_FLOAT_EQ(s->sslider->value(), 1.f);
    EXPECT_FLOAT_EQ(s->mbtn->alpha(), 1.f);
    EXPECT_FLOAT_EQ(s->mslider->value(), 0.5f);
    EXPECT_EQ(on<MLabel>("Title")->text(), "Settings");
}

// Each click of a switch: the global volume, the button's alpha, the slider and the stored
// profile value after it.
TEST_F(MenuSettingsTest, SwitchesToggleBetweenOffAndTheirOwnOnVolume) {
    struct Step {
        float volume, alpha;
    };
    struct Case {
        const char* button;
        const char* key;
        float startVolume;
        std::vector<Step> clicks;
    } cases[] = {
        {"MusicBtn", "musicVolume", 0.5f, {{0, 0.5f}, {0.5f, 1}, {0, 0.5f}}},
        // Off from any volume, and back on at full volume rather than the old 0.3.
        {"SoundBtn", "soundVolume", 0.3f, {{0, 0.5f}, {1, 1}, {0, 0.5f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        start();
        driver->engine().prefs().setFloat(c.key, c.startVolume);
        appFirst();
        Settings* s = openSettings();
        const bool sound = std::string(c.button) == "SoundBtn";
        MButton* button = sound ? s->sbtn : s->mbtn;
        MSlider* slider = sound ? s->sslider : s->mslider;
        EXPECT_FLOAT_EQ(slider->value(), c.startVolume);
        for (size_t i = 0; i < c.clicks.size(); ++i) {
            SCOPED_TRACE(i);
            tap(c.button);
            const float v = sound ? MSound::volume() : MMusic::volume();
            EXPECT_FLOAT_EQ(v, c.clicks[i].volume);
            EXPECT_FLOAT_EQ(button->alpha(), c.clicks[i].alpha);
            EXPECT_FLOAT_EQ(slider->value(), c.clicks[i].volume);
            EXPECT_FLOAT_EQ(stored(c.key), c.clicks[i].volume);
        }
        EXPECT_EQ(scene(), "Settings");
        TearDown();
        SetUp();
    }
}

TEST_F(MenuSettingsTest, SlidersSetTheVolumeAndDimTheirButtonAtTheLeftEnd) {
    start();
    Settings* s = openSettings();

    // All the way to the left is silence, and the button shows it.
    dragSlider("SoundSlider", -600);
    EXPECT_FLOAT_EQ(MSound::volume(), 0.f);
    EXPECT_FLOAT_EQ(s->sbtn->alpha(), 0.5f);
    EXPECT_FLOAT_EQ(stored("soundVolume"), 0.f);
    // The switch then turns the sound on at full volume and moves the slider along.
    tap("SoundBtn");
    EXPECT_FLOAT_EQ(MSound::volume(), 1.f);
    EXPECT_FLOAT_EQ(s->sslider->value(), 1.f);
    EXPECT_FLOAT_EQ(s->sbtn->alpha(), 1.f);
    EXPECT_FLOAT_EQ(stored("soundVolume"), 1.f);

    // A drag to a quarter of the knob's travel: a volume between off and full, the button stays
    // bright.
    const float travel = s->mslider->fillWidth - 2 * s->mslider->knobHalf;
    const float quarter = -0.25f * travel * MApplication::instance().scaleFactor;
    dragSlider("MusicSlider", quarter);
    EXPECT_NEAR(MMusic::volume(), 0.25f, 0.02f);
    EXPECT_FLOAT_EQ(s->mbtn->alpha(), 1.f);
    EXPECT_FLOAT_EQ(stored("musicVolume"), MMusic::volume());
    dragSlider("MusicSlider", -600);
    EXPECT_FLOAT_EQ(MMusic::volume(), 0.f);
    EXPECT_FLOAT_EQ(s->mbtn->alpha(), 0.5f);
    EXPECT_FLOAT_EQ(stored("musicVolume"), 0.f);
}

TEST_F(MenuSettingsTest, TheBackKeyLeavesSettingsSilentlyAndTheBackButtonWithItsSound) {
    start(1280, 720, {"Menu"});
    openSettings();
    listenForSounds();
    driver->back();
    EXPECT_EQ(scene(), "Menu");
    EXPECT_FALSE(sounded);

    openSettings();
    bool upPlayed = false;
    probe([&] { upPlayed = upPlayed || playing("UpSnd"); });
    tap("BackBtn");
    EXPECT_EQ(scene(), "Menu");
    EXPECT_TRUE(upPlayed);
}

TEST_F(MenuSettingsTest, MenuButtonsLeadToTheirScenesAndTheBackKeyQuits) {
    struct Case {
        const char* button;
        const char* scene;
    } cases[] = {{"PlayBtn", "Levels"}, {"SettingsBtn", "Settings"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        start(1280, 720, {c.scene});
        ASSERT_TRUE(driver->load("Menu"));
        EXPECT_TRUE(find("Title")->getComponent<eng::RenderComponent>()->enabled());
        EXPECT_TRUE(find("Mascot")->getComponent<eng::RenderComponent>()->enabled());
        EXPECT_EQ(find("TitleLabel")->getComponent<eng::TextMesh>()->text, "Little Doctor");
        bool upPlayed = false;
        probe([&] { upPlayed = upPlayed || playing("UpSnd"); });
        tap(c.button);
        EXPECT_EQ(scene(), c.scene);
        EXPECT_TRUE(upPlayed);
        EXPECT_FALSE(driver->engine().quitRequested());
        TearDown();
        SetUp();
    }
    start();
    ASSERT_TRUE(driver->load("Menu"));
    driver->back();
    EXPECT_TRUE(driver->engine().quitRequested());
}

} // namespace
