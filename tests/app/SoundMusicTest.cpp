/*
 * Builds small scenes of sound and music objects and checks how MSound and MMusic steer the audio
 * source beside them. The fixture's helpers assemble an object, wake it and hand it back, and the
 * tests then act through static calls that reach the registered components. Volume, the registries
 * and the paused list are shared by all objects, so the order of calls within a test decides what
 * later objects see. Scene loads and destroyed objects are checked only after frames have run.
 */
#include "AppFixture.h"
#include "platform/core/Log.h"
#include "platform/core/Parts.h"
#include "platform/scene/AudioSourceComponent.h"
#include "support/TempDir.h"

namespace {

using eng::AudioSourceComponent;
using eng::ClipRef;
using eng::GameObject;

// Sound objects on clips of the shipped assets; the headless audio clock plays them.
class SoundMusicTest : public AppFixture {
  protected:
    // Clip and localVolume are set before wakeTree, so both are in place when the component wakes.
    // A sound comes back silent until the first MSound::setVolume, and nothing plays until the
    // test calls play().
    MSound* sound(const std::string& name, float local = 1) {
        auto* o = driver->engine().createObject(name, nullptr, true);
        auto* src = o->addComponent<AudioSourceComponent>();
        src->setClip(ClipRef::load("snd/finish"));
        auto* s = o->addComponent<MSound>();
        s->localVolume = local;
        driver->engine().wakeTree(*o);
        return s;
    }
    // scenes and clips are matched by index, and the lists may differ in length: a scene name past
    // the end of clips has no music of its own. With autoplay the source is told to play before
    // MMusic exists, so the component wakes on a source that was already started.
    GameObject* music(const std::string& name, const std::string& clip, std::vector<std::string> scenes,
                      std::vector<std::string> clips, bool autoplay = true) {
        auto* o = driver->engine().createObject(name, nullptr, true);
        auto* src = o->addComponent<AudioSourceComponent>();
        src->setClip(ClipRef::load(clip));
        src->setLoop(true);
        if (autoplay) src->play();
        auto* m = o->addComponent<MMusic>();
        m->sceneName = std::move(scenes);
        for (auto& c : clips)
            m->sceneMusic.push_back(ClipRef::load(c));
        driver->engine().wakeTree(*o);
        return o;
    }
};

// Two writes compete for the source's volume: setVolume stores the global value as it is, and
// play() stores global times localVolume. With 0.8 and 0.5, the source goes to 0.8 at setVolume
// and to 0.4 at the next play().
TEST_F(SoundMusicTest, GlobalVolumeReachesSoundsBareAndThePlayAppliesTheProduct) {
    MSound* early = sound("early", 0.5f);
    EXPECT_FLOAT_EQ(early->source()->volume(), 0); // created before any volume was set
    MSound::setVolume(1);
    early->play();
    EXPECT_FLOAT_EQ(early->source()->volume(), 0.5f);
    MSound::setVolume(0.8f);
    EXPECT_FLOAT_EQ(early->source()->volume(), 0.8f); // bare global while it plays
    early->play();
    EXPECT_FLOAT_EQ(early->source()->volume(), 0.4f);
    // No setVolume follows this creation, so the 0.8 comes from the global value kept for sounds
    // made later.
    MSound* late = sound("late");
    EXPECT_FLOAT_EQ(late->source()->volume(), 0.8f);
}

TEST_F(SoundMusicTest, PauseAllResumeAllAndAVolumeChangeBetween) {
    MSound::setVolume(1);
    MSound* a = sound("a");
    MSound* b = sound("b");
    a->play();
    MSound::pauseAll();
    MSound::pauseAll(); // adds nothing: the sound is paused, not playing
    // Only a is listed: b was never played, so pauseAll has nothing to remember for it.
    ASSERT_EQ(MSound::pausedList()->size(), 1u);
    EXPECT_FALSE(a->source()->isPlaying());
    EXPECT_FALSE(b->source()->isPlaying());
    MSound::resumeAll();
    EXPECT_TRUE(a->source()->isPlaying());
    EXPECT_TRUE(MSound::pausedList()->empty());

    MSound::pauseAll();
    MSound::setVolume(0.5f); // forgets the paused list
    MSound::resumeAll();
    EXPECT_FALSE(a->source()->isPlaying());
}

TEST_F(SoundMusicTest, StopByNameTakesTheFirstRegisteredAndDestroyedSoundsLeave) {
    MSound::setVolume(1);
    MSound* first = sound("twin");
    MSound* second = sound("twin");
    first->play();
    second->play();
    MSound::stop("twin");
    EXPECT_FALSE(first->source()->isPlaying());
    EXPECT_TRUE(second->source()->isPlaying());
    // first is already stopped, so second is the only sound this puts on the paused list.
    MSound::pauseAll();
    driver->engine().destroy(second->gameObject());
    driver->frames(1);
    EXPECT_EQ(MSound::registry()->size(), 1u);
    // The destroyed sound left the paused list with its object, so the resume does not touch it.
    EXPECT_TRUE(MSound::pausedList()->empty());
    MSound::resumeAll();
    EXPECT_FALSE(first->source()->isPlaying()); // stopped, not paused: not resumed either
}

TEST_F(SoundMusicTest, MusicSurvivesLoadsSwitchesClipBySceneAndDuplicatesRemoveThemselves) {
    for (const char* name : {"Menu", "Levels", "Game"})
        driver->engine().registerSceneBuilder(name, [] {
            auto* cam = eng::Engine::instance().createObject("Main Camera");
            cam->addComponent<eng::Camera>();
        });
    driver->load("Menu");
    // By index, "Game" pairs with the game clip and the empty name with snd/up, while "Levels" at
    // index 2 has no partner.
    GameObject* kept = music("Music", "snd/music/menu", {"Game", "", "Levels"}, {"snd/music/game", "snd/up"});
    auto* src = kept->getComponent<AudioSourceComponent>();
    const auto menuClip = src->clip().clip;
    driver->frames(1);
    EXPECT_TRUE(src->isPlaying());

    driver->engine().loadScene("Levels");
    driver->frames(2);
    EXPECT_EQ(driver->engine().find("Music"), kept);
    EXPECT_EQ(src->clip().clip, menuClip); // "Levels" has no pair (arrays of unequal length)

    driver->engine().loadScene("Game");
    driver->frames(2);
    EXPECT_EQ(src->clip().path, "snd/music/game");
    EXPECT_TRUE(src->isPlaying());

    driver->engine().loadScene("Menu");
    driver->frames(1);
    // The id is kept instead of the pointer because the copy is gone after the next frames, and an
    // id can still be looked up then.
    const eng::ObjectId copy = music("Music", "snd/music/menu", {}, {})->id();
    driver->frames(2);
    EXPECT_EQ(driver->engine().find("Music"), kept); // the scene's own copy removed itself
    EXPECT_EQ(driver->engine().findById(copy), nullptr);
    // "Menu" has no pair either, yet the clip changes back from the game music to the one the
    // object started with.
    EXPECT_EQ(src->clip().clip, menuClip);

    MMusic::setVolume(0);
    EXPECT_FLOAT_EQ(src->volume(), 0);
    EXPECT_TRUE(src->isPlaying()); // silent, not stopped
    MMusic::setVolume(0.5f);
    EXPECT_FLOAT_EQ(src->volume(), 0.5f);
}

// In the browser the music is a part that arrives after the first frame: its sounds are no error
// while they are coming, and the scene's music starts when they have arrived.
TEST_F(SoundMusicTest, MusicThatArrivesLaterStartsThenInEveryScene) {
    for (const char* name : {"Menu", "Game"})
        driver->engine().registerSceneBuilder(name, [] {
            auto* cam = eng::Engine::instance().createObject("Main Camera");
            cam->addComponent<eng::Camera>();
        });
    bool coming = true;
    // Matches paths that begin with snd/music/, and reads the flag anew at each call, so clearing
    // it later changes the answer without another setComing.
    eng::parts::setComing([&](std::string_view path) { return coming && path.rfind("snd/music/", 0) == 0; });
    driver->load("Menu");
    eng::log::Capture capture;
    GameObject* kept = music("Music", "snd/music/menu", {"Game"}, {"snd/music/game"});
    auto* src = kept->getComponent<AudioSourceComponent>();
    driver->frames(2);
    EXPECT_EQ(capture.count(eng::LogLevel::Error), 0);
    // The helper has already called setClip and play(), so the source holds an empty clip and the
    // wish to play has to last until the arrival.
    EXPECT_FALSE(src->clip());
    EXPECT_FALSE(src->isPlaying());

    // The flag drops before arrived(), so that the paths no longer count as coming when the clips
    // are looked up again.
    coming = false;
    eng::parts::arrived();
    driver->frames(2);
    ASSERT_TRUE(src->clip());
    EXPECT_EQ(src->clip().path, "snd/music/menu");
    EXPECT_TRUE(src->isPlaying());
    driver->engine().loadScene("Game");
    driver->frames(2);
    EXPECT_EQ(src->clip().path, "snd/music/game");
    EXPECT_TRUE(src->isPlaying());
    EXPECT_EQ(capture.count(eng::LogLevel::Error), 0);
    // The callback refers to a local variable, so it is removed before the test returns.
    eng::parts::setComing(nullptr);

    // Gone with its object: a later arrival reaches nothing of it.
    driver->engine().destroy(*kept);
    driver->frames(1);
    // No expectation follows: the call itself is the check, since it would fail by touching the
    // destroyed music.
    eng::parts::arrived();
}

TEST_F(SoundMusicTest, AKeptMusicThatIsDestroyedLeavesTheRegistryAndANewCopyTakesOver) {
    GameObject* kept = music("Music", "snd/music/menu", {}, {});
    driver->frames(1);
    driver->engine().destroy(*kept);
    driver->frames(1);
    // Set while no music is alive, the value still has to be remembered: the copy made below
    // starts at 0.3.
    MMusic::setVolume(0.3f); // must not reach the destroyed component
    EXPECT_EQ(MMusic::registry()->count("Music"), 0u);
    GameObject* next = music("Music", "snd/music/menu", {}, {});
    const eng::ObjectId id = next->id();
    driver->frames(1);
    EXPECT_EQ(driver->engine().findById(id), next); // kept, not removed as a duplicate
    EXPECT_FLOAT_EQ(next->getComponent<AudioSourceComponent>()->volume(), 0.3f);
}

// The source is never told to play here, so this shows that waking MMusic and running frames in
// the menu does not start it.
TEST_F(SoundMusicTest, MusicInTheMenuWithoutAutoplayStaysSilent) {
    driver->engine().registerSceneBuilder(
        "Menu", [] { eng::Engine::instance().createObject("Main Camera")->addComponent<eng::Camera>(); });
    driver->load("Menu");
    GameObject* m = music("Music", "snd/music/menu", {}, {}, false);
    driver->frames(3);
    EXPECT_FALSE(m->getComponent<AudioSourceComponent>()->isPlaying());
}

} // namespace
